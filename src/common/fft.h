#pragma once
// Tone check of a recorded test tone: a 4096-point Hann-windowed FFT of
// 16-bit PCM, the dominant bin and its 2nd and 3rd harmonics. Every function
// reads 4096 samples from pcm[offset]: the caller provides offset + 4096.

struct complex {
  float real;
  float imag;
};

extern "C" {

// freq: fundamental, 2nd and 3rd harmonic in Hz; power: peak power and the
// powers at the harmonic bins. Always 1. Serialised on one static buffer.
int ApplyFFT256(unsigned int rate, short* pcm, unsigned short offset, unsigned int freq[3],
                unsigned int power[3]);
int ApplyFFT256_velqari(unsigned int rate, short* pcm, unsigned short offset, unsigned int freq[3],
                        unsigned int power[3]);
// The same on the caller's work buffer; power gets the 2048-bin spectrum,
// bins[0] the peak bin and bins[1] twice it. `rate` is not used. Always 1.
int ApplyFFT(unsigned int rate, short* pcm, unsigned short offset, complex work[4096],
             unsigned int bins[2], unsigned int power[2048]);
// In place, 2^m points, forward sign, natural order out.
void DIF_FFT(complex* x, unsigned int m);
// measured within (0.95, 1.05) x expected, bounds floored.
bool FreqCheck(unsigned int expected, unsigned int measured);
// lo < power[0] < hi, and the fundamental over 10000 times each harmonic.
bool MagnitudeCheck(unsigned int lo, unsigned int hi, unsigned int power[3]);
// z /= (re + j im) when the divisor's power exceeds min_power: 1, else 0.
int comp_divs(complex* z, float re, float im, float min_power);

}
