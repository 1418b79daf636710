# shellcheck shell=bash
# The VST3 SDK release the validator and the tests' own VST3 host are built from: the upstream
# tarballs of Debian's source package `vst3sdk`, pinned by SHA256. Sourced by fetch-vst3-sdk.sh, and
# by fetch-vst3-validator.sh, which names the binary it keeps after the release.
# shellcheck disable=SC2034 # used by the scripts that source this

# The Debian release whose source index lists the package, its upstream version, and the Debian
# revision taken when that release has it.
VST3SDK_SUITE=trixie
VST3SDK_UPSTREAM=3.7.10.14+~4.13.3
VST3SDK_PREFERRED_VERSION=$VST3SDK_UPSTREAM-4
# Only these upstream components are needed; vstgui4 and the Debian packaging are not.
declare -A VST3SDK_SHA256=(
  [orig]=0c9fa7b578f8549d6ce6efeb427e9c7df8ca0e018bea13a523b78bb167663b81
  [orig-base]=b9eb5c1e57ca2ef6b2560dd0e13822dd5a51e437b8f5a6c421b099d621d2bffb
  [orig-cmake]=f4699e910a67e585d7d177b2a48f6aa43706b3f073c8e454615f094484374349
  [orig-pluginterfaces]=fd426c6b26ef93fdfdc8aef7e9b836c1bf43f25b8a1ef4c0642a41fb9250ab8a
  [orig-public-sdk]=ca1f70406b36f0763c799085c67deed5befc69514cc2b9cacb804512e95db335
)
