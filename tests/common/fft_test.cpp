/*
 * Feeds synthetic PCM to the tone analysis and compares the peak, its second and third harmonics
 * and their powers with values worked out by hand. tone() and dcDominated() build the samples and
 * analyse() runs them through ApplyFFT256; the caller-buffer entry, the in-place transform and the
 * pass/fail helpers are called directly. Expected frequencies are bin x 48000 / 4096 with the
 * fraction dropped, so a change of rate or frame length means working them out again.
 */
#include "common/fft.h"

#include <gtest/gtest.h>
#include <math.h>

#include <complex>
#include <thread>
#include <vector>

namespace {

constexpr unsigned int kRate = 48000;
constexpr size_t kFrame = 4096;

// The amplitude has to stay within 32767, the largest short. lround picks the nearest sample
// value, where a bare cast would cut toward zero.
std::vector<short> tone(double hz, size_t samples, double amplitude = 16000.0) {
  std::vector<short> pcm(samples);
  for (size_t i = 0; i < samples; ++i)
    pcm[i] = static_cast<short>(lround(amplitude * sin(2.0 * M_PI * hz * i / kRate)));
  return pcm;
}

struct Analysis {
  unsigned int freq[3];
  unsigned int power[3];
};

// The outputs start at 7, so an entry the analysis leaves alone can be told from a computed zero.
// The offset counts samples, and the callers here supply at least kFrame samples from it on.
// EXPECT is used because the ASSERT macros cannot return from a function that has a result.
Analysis analyse(std::vector<short>& pcm, unsigned short offset = 0) {
  Analysis a = {{7, 7, 7}, {7, 7, 7}};
  EXPECT_EQ(ApplyFFT256(kRate, pcm.data(), offset, a.freq, a.power), 1);
  return a;
}

TEST(FftToneCheck, FindsTheToneAndItsHarmonics) {
  struct Case {
    double hz;
    unsigned int freq[3];
  };
  // 11.71875 Hz per bin: 1 kHz lies nearest bin 85, 440 Hz nearest bin 38,
  // 3 kHz is bin 256 exactly.
  const Case kCases[] = {
      {1000.0, {996, 1992, 2988}},
      {3000.0, {3000, 6000, 9000}},
      {440.0, {445, 890, 1335}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.hz);
    std::vector<short> pcm = tone(c.hz, kFrame);
    Analysis a = analyse(pcm);
    EXPECT_EQ(a.freq[0], c.freq[0]);
    EXPECT_EQ(a.freq[1], c.freq[1]);
    EXPECT_EQ(a.freq[2], c.freq[2]);
    // The measured value sits on the bin grid, so it can miss the tone by up to half a bin: 440 Hz
    // is reported as 445, which the tolerance has to admit.
    EXPECT_TRUE(FreqCheck(static_cast<unsigned int>(c.hz), a.freq[0]));
    // A clean sine: the harmonics lie far below the peak.
    EXPECT_GT(a.power[0], 1000000u);
    EXPECT_TRUE(MagnitudeCheck(1000000u, 0xFFFFFFFFu, a.power));
  }
}

TEST(FftToneCheck, VelqariEntryIsTheSameAnalysis) {
  std::vector<short> pcm = tone(1000.0, kFrame);
  Analysis a = analyse(pcm);
  // Seeded with 0 where analyse() seeds 7, so an output that neither entry wrote would differ.
  Analysis b = {{0, 0, 0}, {0, 0, 0}};
  EXPECT_EQ(ApplyFFT256_velqari(kRate, pcm.data(), 0, b.freq, b.power), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.freq[i], b.freq[i]);
    EXPECT_EQ(a.power[i], b.power[i]);
  }
}

TEST(FftToneCheck, OffsetSelectsTheFrame) {
  // The 100 extra samples start the second tone at 4196, which is no multiple of the frame length.
  std::vector<short> pcm = tone(1000.0, kFrame + 100);
  std::vector<short> later = tone(3000.0, kFrame);
  pcm.insert(pcm.end(), later.begin(), later.end());
  EXPECT_EQ(analyse(pcm, 0).freq[0], 996u);
  EXPECT_EQ(analyse(pcm, kFrame + 100).freq[0], 3000u);
}

TEST(FftToneCheck, SilenceGivesBinZero) {
  std::vector<short> pcm(kFrame, 123);  // a constant is all mean
  Analysis a = analyse(pcm);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.freq[i], 0u);
    EXPECT_EQ(a.power[i], 0u);
  }
}

// A slow wave whose windowed frame is dominated by bin 0: the device analysis
// keeps bin 0 as the peak, the caller-buffer analysis seeds with power 0 and
// reports the strongest bin from 1 on.
std::vector<short> dcDominated() {
  std::vector<short> pcm(kFrame);
  for (size_t i = 0; i < kFrame; ++i) {
    // Whole periods fit the frame, so the samples average to about zero and removing the mean
    // changes little; bin 0 gets its power from the window. The values run from -15000 at i = 0 up
    // to 7500, which fits a short.
    double t = 2.0 * M_PI * i / kFrame;
    pcm[i] = static_cast<short>(lround(10000.0 * (-cos(t) - 0.5 * cos(2.0 * t))));
  }
  return pcm;
}

TEST(FftToneCheck, BinZeroPeakAppliesItsPowerToAllThree) {
  std::vector<short> pcm = dcDominated();
  Analysis a = analyse(pcm);
  EXPECT_EQ(a.freq[0], 0u);
  EXPECT_GT(a.power[0], 0u);
  // Twice and three times bin 0 are bin 0 again, so the harmonics repeat the peak's power.
  EXPECT_EQ(a.power[1], a.power[0]);
  EXPECT_EQ(a.power[2], a.power[0]);
}

TEST(FftToneCheck, CallerBufferAnalysis) {
  std::vector<complex> work(kFrame);
  std::vector<unsigned int> power(2048, 7);
  unsigned int bins[2] = {9, 9};

  std::vector<short> pcm = dcDominated();
  EXPECT_EQ(ApplyFFT(0, pcm.data(), 0, work.data(), bins, power.data()), 1);
  EXPECT_EQ(bins[0], 1u);
  EXPECT_EQ(bins[1], 2u);
  EXPECT_GT(power[0], power[1]);

  pcm = tone(1000.0, kFrame);
  // The buffers still hold the first call's results, which this call has to replace. The table
  // must then agree with ApplyFFT256 at bins 85, 2 x 85 and 3 x 85.
  EXPECT_EQ(ApplyFFT(0, pcm.data(), 0, work.data(), bins, power.data()), 1);
  EXPECT_EQ(bins[0], 85u);
  EXPECT_EQ(bins[1], 170u);
  Analysis a = analyse(pcm);
  EXPECT_EQ(power[85], a.power[0]);
  EXPECT_EQ(power[170], a.power[1]);
  EXPECT_EQ(power[255], a.power[2]);
}

TEST(FftToneCheck, ThirdHarmonicBeyondTheTableKeepsItsValue) {
  // 17 kHz: bin 1451, and 3 x 1451 is past the 4096-entry table.
  std::vector<short> pcm = tone(17000.0, kFrame);
  Analysis a = analyse(pcm);
  EXPECT_EQ(a.freq[0], 17003u);
  EXPECT_EQ(a.power[1], 0u);  // bin 2902 lies in the uncomputed half
  EXPECT_EQ(a.power[2], 7u);
}

TEST(FftToneCheck, DifFftMatchesTheDft) {
  for (unsigned int m : {0u, 1u, 3u, 6u}) {
    SCOPED_TRACE(m);
    // m is the base-2 logarithm of the length, giving 1, 2, 8 and 64 points. Comparing x[k] with
    // DFT sum k also requires the output in natural order, not bit-reversed.
    const size_t n = size_t{1} << m;
    std::vector<complex> x(n);
    std::vector<std::complex<double>> in(n);
    for (size_t i = 0; i < n; ++i) {
      // The doubles 5.0 and 3.0 keep the subtraction from wrapping in size_t: i = 1 gives 4 - 5 =
      // -1 and 6 - 3 = 3.
      x[i] = {static_cast<float>((i * 37 % 11) - 5.0), static_cast<float>((i * 13 % 7) - 3.0)};
      in[i] = {x[i].real, x[i].imag};
    }
    DIF_FFT(x.data(), m);
    for (size_t k = 0; k < n; ++k) {
      std::complex<double> sum = 0;
      for (size_t i = 0; i < n; ++i) sum += in[i] * std::polar(1.0, -2.0 * M_PI * k * i / n);
      EXPECT_NEAR(x[k].real, sum.real(), 1e-3) << "bin " << k;
      EXPECT_NEAR(x[k].imag, sum.imag(), 1e-3) << "bin " << k;
    }
  }
}

TEST(FftToneCheck, FreqCheckBounds) {
  struct Case {
    unsigned int expected;
    unsigned int measured;
    bool pass;
  };
  // The rows fit a whole-number tolerance of expected / 20 that the difference must stay below:
  // 1000 allows 49 either way, 20 allows an exact match, and 10 gives a tolerance of 0, so even 10
  // against 10 fails.
  const Case kCases[] = {
      {1000, 1000, true}, {1000, 996, true},  {1000, 1049, true}, {1000, 1050, false},
      {1000, 951, true},  {1000, 950, false}, {1000, 0, false},   {0, 0, false},
      {10, 10, false},    {20, 20, true},     {10, 9, false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(FreqCheck(c.expected, c.measured), c.pass) << c.expected << " " << c.measured;
}

TEST(FftToneCheck, MagnitudeCheckBounds) {
  struct Case {
    unsigned int lo, hi;
    unsigned int power[3];
    bool pass;
  };
  const Case kCases[] = {
      {100, 1000000000, {50000000, 0, 0}, true},       // range test alone
      {100, 1000000000, {100, 0, 0}, false},           // lo is exclusive
      {100, 50000000, {50000000, 0, 0}, false},        // hi is exclusive
      {100, 1000000000, {50000000, 4999, 0}, true},    // ratio just above 10000
      {100, 1000000000, {50000000, 5000, 0}, false},   // ratio exactly 10000
      {100, 1000000000, {50000000, 1, 5000}, false},   // third harmonic too strong
      {100, 1000000000, {50000000, 1, 4999}, true},
  };
  for (const Case& c : kCases) {
    unsigned int power[3] = {c.power[0], c.power[1], c.power[2]};
    EXPECT_EQ(MagnitudeCheck(c.lo, c.hi, power), c.pass)
        << c.power[0] << " " << c.power[1] << " " << c.power[2];
  }
}

TEST(FftToneCheck, ComplexDivision) {
  struct Case {
    complex z;
    float re, im, min_power;
    int rc;
    complex out;
  };
  const Case kCases[] = {
      {{3, 4}, 1, 2, 0, 1, {2.2f, -0.4f}},  // (3+4j)/(1+2j)
      {{3, 4}, 2, 0, 3.9f, 1, {1.5f, 2}},
      {{3, 4}, 2, 0, 4, 0, {3, 4}},  // power must exceed the minimum
      {{3, 4}, 0, 0, 0, 0, {3, 4}},  // a zero divisor never passes
  };
  for (const Case& c : kCases) {
    // The quotient is written through the pointer, so each row works on a copy, and a refused
    // division must leave that copy as it was. In the first row (3+4j)(1-2j) = 11-2j, divided by 1
    // + 4 = 5, gives 2.2-0.4j.
    complex z = c.z;
    EXPECT_EQ(comp_divs(&z, c.re, c.im, c.min_power), c.rc);
    EXPECT_FLOAT_EQ(z.real, c.out.real);
    EXPECT_FLOAT_EQ(z.imag, c.out.imag);
  }
  EXPECT_EQ(comp_divs(nullptr, 1, 0, 0), 0);
}

TEST(FftToneCheck, ConcurrentAnalysesDoNotMix) {
  std::vector<short> low = tone(1000.0, kFrame);
  std::vector<short> high = tone(3000.0, kFrame);
  // Each thread has its own samples, outputs and flag, so a wrong peak points to state shared
  // inside the analysis. The flags are read after join(), which makes the threads' writes visible.
  auto run = [](std::vector<short>* pcm, unsigned int expected, bool* ok) {
    *ok = true;
    for (int i = 0; i < 50; ++i) {
      unsigned int freq[3], power[3];
      ApplyFFT256(kRate, pcm->data(), 0, freq, power);
      if (freq[0] != expected) *ok = false;
    }
  };
  bool okLow = false, okHigh = false;
  std::thread a(run, &low, 996u, &okLow);
  std::thread b(run, &high, 3000u, &okHigh);
  a.join();
  b.join();
  EXPECT_TRUE(okLow);
  EXPECT_TRUE(okHigh);
}

}  // namespace
