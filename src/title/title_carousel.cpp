#include "title/title.h"

CarouselItem CarouselModel[13];
CarouselItem CarouselView[13];
int CarouselFrame;
int CarouselTick;

void InitCarousel() {}
void RotateCarousel() {}
void SortCarousel() {}
void ProjectCarousel() {}
void DrawCarousel() {}
