// Signing and verifying a record digest with 1024- and 2048-bit keys, beside
// three modular exponentiations of the same size (full-size exponents) in
// the same run: the work a verification is measured against.
#include <benchmark/benchmark.h>

#include <cryptopp/nbtheory.h>
#include <cryptopp/osrng.h>

#include <map>

#include "server/common/security/elgamal.h"

namespace {

using kuv::TPublicKey;

// Makes a key on the first request for its size and keeps it for the life of the process, so
// repeated calls and all three benchmarks at 1024 bits work with the same key. The returned
// reference stays valid when the other size is added, because a std::map does not move its
// elements.
const TPublicKey& KeyOfSize(unsigned bits) {
  static std::map<unsigned, TPublicKey> keys;
  auto found = keys.find(bits);
  if (found == keys.end()) found = keys.emplace(bits, kuv::GenerateElGamalKey(bits)).first;
  return found->second;
}

const std::string kDigest = "5D41402ABC4B2A76B9719D911017C592AE4B1C3F";

void BM_ElGamalSign(benchmark::State& state) {
  const TPublicKey& key = KeyOfSize(static_cast<unsigned>(state.range(0)));
  kuv::TSignature sig;
  for (auto _ : state) benchmark::DoNotOptimize(kuv::ElGamalSign(key, kuv::TPrivateKey{}, kDigest, sig));
}

void BM_ElGamalVerify(benchmark::State& state) {
  const TPublicKey& key = KeyOfSize(static_cast<unsigned>(state.range(0)));
  kuv::TSignature sig;
  // Signed once before the loop, with the same key and digest, so that only verification is timed.
  kuv::ElGamalSign(key, kuv::TPrivateKey{}, kDigest, sig);
  for (auto _ : state) benchmark::DoNotOptimize(kuv::ElGamalVerify(key, kDigest, sig));
}

void BM_ThreeModularExponentiations(benchmark::State& state) {
  const TPublicKey& key = KeyOfSize(static_cast<unsigned>(state.range(0)));
  CryptoPP::AutoSeededRandomPool rng;
  const CryptoPP::Integer& p = *key.P;
  // Drawn uniformly from 1 to p - 1, so nearly always about as long as p; drawing them here keeps
  // random generation out of the timing.
  const CryptoPP::Integer e1(rng, CryptoPP::Integer::One(), p - 1), e2(rng, CryptoPP::Integer::One(), p - 1),
      e3(rng, CryptoPP::Integer::One(), p - 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a_exp_b_mod_c(*key.G, e1, p));
    benchmark::DoNotOptimize(a_exp_b_mod_c(*key.Y, e2, p));
    // The random e1 serves as a base here, already below p.
    benchmark::DoNotOptimize(a_exp_b_mod_c(e1, e3, p));
  }
}

BENCHMARK(BM_ElGamalSign)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElGamalVerify)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeModularExponentiations)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
