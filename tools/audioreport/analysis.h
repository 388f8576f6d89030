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
// The mean power spectrum (8192-point, Hann, half overlap, both sides
// summed) and the third-octave bands made from it.
std::vector<double> PowerSpectrum(const Stereo& x, size_t from = 0,
                                  size_t to = static_cast<size_t>(-1));
std::vector<double> BandsOf(const std::vector<double>& spectrum);
// The share of the power above `hz`, 0-1.
double ShareAbove(const std::vector<double>& spectrum, double hz);
// Octave bands from 63 Hz to 8 kHz (each three third-octave bands), in dB.
std::vector<double> OctaveCentres();
std::vector<double> OctaveLevelsDb(const std::vector<double>& bands);
// How far the octave levels stray from the slope of pink noise (−3 dB/octave
// in density, so the same power in every octave): the RMS of their
// differences from their mean, in dB.
double PinkDeviationDb(const std::vector<double>& octave_db);

// The largest magnitude between samples, found by 4x oversampling: what a
// converter's reconstruction reaches (dBTP).
double TruePeakDb(const Stereo& x, size_t from = 0,
                  size_t to = static_cast<size_t>(-1));
// The largest change from one sample to the next on either side, in dBFS.
double LargestStepDb(const Stereo& x, size_t from, size_t to);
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
