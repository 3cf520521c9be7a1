#pragma once
// Elementary functions for the synthesiser built from + - * / only, so that a
// rendered clip is bit-identical on every machine: the C library's sin, exp
// and pow may round differently from one platform to the next. The only
// library calls are floor and ldexp/frexp, which are exact by definition.
// Relies on IEEE-754 arithmetic without fused multiply-add contraction (the
// default for x86-64 builds; pass -ffp-contract=off on targets with FMA).

#include <cstdint>

namespace bb::synth {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr int kSampleRate = 44100;

struct SynthMath {
  static double Sin(double x);
  static double Cos(double x) { return Sin(x + kPi * 0.5); }
  // Pade approximant on |x| <= 1.45 (relative error below 3e-5 there, 1e-10
  // below 0.5): filters compute it every few samples.
  static double Tan(double x) {
    if (x < -1.45 || x > 1.45) return Sin(x) / Cos(x);
    const double x2 = x * x;
    return x * (945.0 - 105.0 * x2 + x2 * x2) / (945.0 - 420.0 * x2 + 15.0 * x2 * x2);
  }
  static double Exp(double x);
  static double Log(double x);
  static double Pow(double base, double exponent) { return Exp(exponent * Log(base)); }
  // e^(-1 / (seconds x rate)): the per-sample factor of a decay with that time constant.
  static double DecayFactor(double seconds);
  // Equal-tempered frequency of a MIDI note (69 = A 440 Hz).
  static double NoteHz(double midiNote) { return 440.0 * Pow(2.0, (midiNote - 69.0) / 12.0); }
  // A soft saturation curve: odd, monotonic, 0 slope at |x| >= 3 where it is +-1.
  static float SoftClip(float x) {
    if (x > 3.0f) return 1.0f;
    if (x < -3.0f) return -1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
  }
  // Round half up on a value known to be in range; exact.
  static std::int64_t Round(double x);
};

}  // namespace bb::synth
