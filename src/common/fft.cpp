/*
 * Turns 4096 PCM samples into a power spectrum and reads the strongest bin and its harmonics from
 * it. ApplyFFT256 and ApplyFFT both run spectrum, which prepares the frame and calls DIF_FFT, and
 * then peakBin. ApplyFFT256 locks the shared g_work and seeds the peak search with bin 0's power;
 * ApplyFFT works in the caller's buffer without a lock and seeds with 0.
 */
#include "common/fft.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <array>
#include <mutex>

namespace {

constexpr unsigned int kFftOrder = 12;
constexpr unsigned int kFftSize = 1u << kFftOrder;  // 4096 points
constexpr unsigned int kHalf = kFftSize / 2;         // bins 0..2047 carry power

using Window = std::array<float, kFftSize>;

// Hann window over the frame, each value rounded to 4 decimal places.
const Window& hannWindow() {
  static const Window window = [] {
    Window w{};
    for (unsigned int i = 0; i < kFftSize; ++i) {
      // Dividing by kFftSize - 1 brings both ends to zero; after rounding, i = 9 still gives 0 and
      // i = 10 gives 0.0001.
      double v = 0.5 * (1.0 - cos(2.0 * M_PI * i / (kFftSize - 1)));
      w[i] = static_cast<float>(round(v * 10000.0) / 10000.0);
    }
    return w;
  }();
  return window;
}

// Power of one bin from the rounded, scaled parts; a wider sum saturates
// rather than wrapping.
uint32_t binPower(const complex& c) {
  // The shift divides by 4096, rounding down: parts 8192 and 12288 become 2 and 3, power 13, while
  // parts from 0 to 4095 become 0.
  int64_t a = static_cast<int64_t>(llroundf(c.real)) >> 12;
  int64_t b = static_cast<int64_t>(llroundf(c.imag)) >> 12;
  uint64_t p = static_cast<uint64_t>(a * a) + static_cast<uint64_t>(b * b);
  return p > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(p);
}

// Mean-removed, windowed frame, transformed; power of bins 0..2047.
void spectrum(const short* pcm, complex* work, unsigned int* power) {
  const short* frame = pcm;
  // The sum is at most 4096 * 32768 = 2^27 in size, so 32 bits hold it.
  int32_t sum = 0;
  for (unsigned int i = 0; i < kFftSize; ++i) sum += frame[i];
  int32_t mean = sum >> 12;
  const Window& w = hannWindow();
  for (unsigned int i = 0; i < kFftSize; ++i) {
    work[i].real = w[i] * static_cast<float>(frame[i] - mean);
    work[i].imag = 0.0f;
  }
  DIF_FFT(work, kFftOrder);
  for (unsigned int k = 0; k < kHalf; ++k) power[k] = binPower(work[k]);
}

// First bin strictly above the seed power, scanning from bin 1.
unsigned int peakBin(const unsigned int* power, unsigned int seed) {
  // The index stays 0 when no bin beats the seed; of equal peaks the lowest bin wins.
  unsigned int peak = seed;
  unsigned int index = 0;
  for (unsigned int k = 1; k < kHalf; ++k) {
    if (power[k] > peak) {
      peak = power[k];
      index = k;
    }
  }
  return index;
}

complex mul(const complex& x, const complex& y) {
  return {x.real * y.real - x.imag * y.imag, x.real * y.imag + x.imag * y.real};
}

// The facade's callers run on several threads; the work buffer is one.
std::mutex g_fftLock;
complex g_work[kFftSize];

}  // namespace

extern "C" {

int ApplyFFT256(unsigned int rate, short* pcm, unsigned short offset, unsigned int freq[3],
                unsigned int power[3]) {
  // spectrum fills only the lower half; the zeroed upper half lets 2 * index, at most 4094, be
  // read without a bounds test.
  unsigned int table[kFftSize] = {};
  {
    std::lock_guard<std::mutex> lock(g_fftLock);
    spectrum(pcm + offset, g_work, table);
  }
  unsigned int index = peakBin(table, table[0]);
  // Each multiple is cut to an integer separately: rate 48000 and index 86 give f = 1007.8125, so
  // 1007, 2015 and 3023.
  float f = static_cast<float>(rate) * (1.0f / kFftSize) * static_cast<float>(index);
  freq[0] = static_cast<unsigned int>(f);
  freq[1] = static_cast<unsigned int>(2.0f * f);
  freq[2] = static_cast<unsigned int>(3.0f * f);
  power[0] = table[index];
  power[1] = table[2 * index];
  // 3 * index can reach 6141, past the table; power[2] then keeps the caller's value.
  if (3 * index <= kFftSize - 1) power[2] = table[3 * index];
  return 1;
}

int ApplyFFT256_velqari(unsigned int rate, short* pcm, unsigned short offset, unsigned int freq[3],
                        unsigned int power[3]) {
  ApplyFFT256(rate, pcm, offset, freq, power);
  return 1;
}

int ApplyFFT(unsigned int /*rate*/, short* pcm, unsigned short offset, complex work[4096],
             unsigned int bins[2], unsigned int power[2048]) {
  spectrum(pcm + offset, work, power);
  unsigned int index = peakBin(power, 0);
  bins[0] = index;
  bins[1] = 2 * index;
  return 1;
}

void DIF_FFT(complex* x, unsigned int m) {
  if (x == nullptr || m > 30) return;
  const unsigned int n = 1u << m;
  for (unsigned int s = 1; s <= m; ++s) {
    const unsigned int h = n >> s;
    const double theta = M_PI / h;
    const complex step = {static_cast<float>(cos(theta)), -static_cast<float>(sin(theta))};
    complex w = {1.0f, 0.0f};
    for (unsigned int j = 0; j < h; ++j) {
      for (unsigned int i = j; i < n; i += 2 * h) {
        const complex a = x[i];
        const complex b = x[i + h];
        x[i] = {a.real + b.real, a.imag + b.imag};
        x[i + h] = mul({a.real - b.real, a.imag - b.imag}, w);
      }
      w = mul(w, step);
    }
  }
  // Bit-reversed order back to natural order.
  for (unsigned int i = 1, j = 0; i < n; ++i) {
    // j follows i but carries from the top bit down: for n = 8 it runs 4, 2, 6, 1 and so on.
    // Swapping only when i < j exchanges each pair once instead of undoing it.
    unsigned int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      complex t = x[i];
      x[i] = x[j];
      x[j] = t;
    }
  }
}

bool FreqCheck(unsigned int expected, unsigned int measured) {
  const double m = measured;
  // Both bounds are excluded: expected 1010 gives 1060 and 959, so 960 to 1059 pass.
  return floor(1.05 * expected) > m && floor(0.95 * expected) < m;
}

bool MagnitudeCheck(unsigned int lo, unsigned int hi, unsigned int power[3]) {
  if (!(lo < power[0] && power[0] < hi)) return false;
  const float p0 = static_cast<float>(power[0]);
  // A zero harmonic cannot be a divisor, so a ratio above the limit stands in for it.
  const float second = power[1] == 0 ? 100000.0f : p0 / static_cast<float>(power[1]);
  if (!(second > 10000.0f)) return false;
  if (power[2] != 0 && !(p0 / static_cast<float>(power[2]) > 10000.0f)) return false;
  return true;
}

int comp_divs(complex* z, float re, float im, float min_power) {
  if (z == nullptr) return 0;
  const float d = re * re + im * im;
  // The negated test also refuses a NaN; *z is then left as it was.
  if (!(d > min_power)) return 0;
  const complex q = {(z->real * re + z->imag * im) / d, (z->imag * re - z->real * im) / d};
  *z = q;
  return 1;
}

}  // extern "C"
