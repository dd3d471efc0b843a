# A stand-in for the NDK's toolchain file, for checking on a desktop that the Android branch of the build
# configures: it only sets ANDROID, and keeps the host's compiler and libraries.
#
#     cmake -S . -B build-android-stub -G Ninja -DCMAKE_TOOLCHAIN_FILE=tools/android_stub_toolchain.cmake
#
# The real build (android/, README) uses the NDK's android.toolchain.cmake through Gradle.
set(ANDROID TRUE)
