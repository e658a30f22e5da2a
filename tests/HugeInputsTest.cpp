// Huge and edge-sized inputs through both commands over the fakes.
#include "FakeControls.h"
#include "cipher/Cipher.h"
#include "ui/Commands.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using tarnwort::fakes::TFakeForm;

std::string randomText(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (char& c : s) {
        c = static_cast<char>(1 + rng() % 254);
    }
    return s;
}

// Encrypts the source in Eingabe and decrypts it back; checks the progress range of both runs.
void roundTrip(const std::string& plain, const std::string& key) {
    TFakeForm form(plain, "", key);
    form.log.enabled = false;
    tarnwort::Button1Click(form.controls());
    const auto n = static_cast<std::int32_t>(plain.size());
    ASSERT_EQ(form.ProgressBar1.max(), n);
    ASSERT_EQ(form.ProgressBar1.peak, n);
    ASSERT_EQ(form.ProgressBar1.position(), 0);
    ASSERT_EQ(form.Ausgabe.value().size(), plain.size());
    form.Eingabe.setText("");
    form.ProgressBar1.peak = 0;
    tarnwort::Button2Click(form.controls());
    ASSERT_EQ(form.ProgressBar1.peak, n);
    ASSERT_TRUE(form.Eingabe.value() == plain);  // not EQ: no 64 MiB in a failure message
}

TEST(HugeInputs, SixtyFourMebibytesThroughBothCommands) {
    roundTrip(randomText(64 << 20, 1), "Sonnenblumenfeld7");
}

TEST(HugeInputs, KeyOfTenMebibytes) {
    // Its sum leaves 32 bits; the parameters are still the sum's remainders.
    std::string key = randomText(10 << 20, 2);
    for (char& c : key) {
        c = static_cast<char>(200 + static_cast<unsigned char>(c) % 56);  // bytes 200..255
    }
    const cipher::TKeyParams p = cipher::DeriveKeyParams(key);
    EXPECT_GT(p.KeySum, std::int64_t{1} << 31);
    EXPECT_EQ(p.ShiftModulus, p.KeySum % 23 == 0 ? 1 : p.KeySum % 23);
    EXPECT_EQ(p.RotationDivisor, p.KeySum % 100 == 0 ? 1 : p.KeySum % 100);
    roundTrip(randomText(1 << 20, 3), key);
}

TEST(HugeInputs, AroundTheOldProgressLimit) {
    for (const std::size_t size : {65535u, 65536u, 65537u}) {
        roundTrip(randomText(size, static_cast<unsigned>(size)), "Wolke");
    }
}

}  // namespace
