// SPDX-License-Identifier: GPL-3.0-or-later
// Measurements of a recording: clipping, long-term spectrum, onsets and the
// pitch of a voice.
#ifndef SORVELIN_TOOLS_AUDIOREPORT_ANALYSIS_H_
#define SORVELIN_TOOLS_AUDIOREPORT_ANALYSIS_H_

#include <vector>

#include "audio_files.h"

namespace audioreport {

constexpr double kRate = 44100;

struct Clipping {
  double sample_share = 0;  // samples at full scale, of all samples
  double window_share = 0;  // 10 ms windows holding one, of all windows
  double peak_db = -200;
};
// Full scale is the largest 16-bit value: a float sample beyond it would
// have been clipped on its way to a 16-bit device.
Clipping MeasureClipping(const Stereo& x, size_t from, size_t to);

// Power per third-octave band from 31.5 Hz to 16 kHz (the centres are
// BandCentres()), averaged over the whole signal.
std::vector<double> BandCentres();
std::vector<double> BandPowers(const Stereo& x);
// Mean power between two frequencies, from the band powers.
double RangeDb(const std::vector<double>& bands, double lo, double hi);
// How far apart two spectra are in shape, the overall level set aside:
// the RMS of their band differences in dB, over the bands from 50 Hz to
// 16 kHz, each spectrum taken relative to its own mean band level.
double SpectralDistance(const std::vector<double>& a,
                        const std::vector<double>& b);

// The envelope (RMS over 5 ms, every 1 ms) and the time of its peak.
std::vector<double> Envelope(const std::vector<float>& x);
double PeakTimeMs(const std::vector<float>& x);
// The same, after a low-pass at `hz`: where the weight of a hit lands.
double LowBandPeakTimeMs(const std::vector<float>& x, double hz);
// Level of the last 5 ms against the peak, in dB.
double EndLevelDb(const std::vector<float>& x);

// Fundamental frequency every 25 ms where the signal is voiced (0 elsewhere).
std::vector<double> PitchContour(const std::vector<float>& x);

}  // namespace audioreport

#endif  // SORVELIN_TOOLS_AUDIOREPORT_ANALYSIS_H_
