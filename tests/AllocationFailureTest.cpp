// Failing memory: every allocation of a command run fails in turn, and each run ends in
// "Zu wenig Arbeitsspeicher" with the source kept; in the real window a field's set fails and
// the window goes on working. The global operator new is replaced in this binary only, which
// also runs under the application object itself.
#include "FakeControls.h"
#include "WindowTestSupport.h"
#include "app/FailureText.h"
#include "cipher/Cipher.h"
#include "textblock/TextBlock.h"
#include "ui/Application.h"
#include "ui/Commands.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include <cstdlib>
#include <new>

namespace {

// Only this test's own thread touches these, between its runs.
bool g_counting = false;
std::size_t g_count = 0;
std::size_t g_failAt = 0;                               // 0: none fails
std::size_t g_failFrom = static_cast<std::size_t>(-1);  // sizes from here on fail

}  // namespace

void* operator new(std::size_t size) {
    if (g_counting && ++g_count == g_failAt) {
        throw std::bad_alloc();
    }
    if (size >= g_failFrom) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete[](void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using tarnwort::fakes::TFakeForm;

struct TRunCase {
    const char* name;
    bool encrypt;
    std::string source;
};

std::exception_ptr runCounted(const TRunCase& c, TFakeForm& form, std::size_t failAt) {
    std::exception_ptr failure;
    g_count = 0;
    g_failAt = failAt;
    g_counting = true;
    try {
        (c.encrypt ? tarnwort::Button1Click : tarnwort::Button2Click)(form.controls());
    } catch (...) {
        failure = std::current_exception();
    }
    g_counting = false;
    g_failAt = 0;
    return failure;
}

TEST(AllocationFailure, EveryAllocationOfARunFailsInTurn) {
    const std::string key = "Wiesen";
    const std::string plain =
        "Zeile eins\r\nZeile zwei mit \xE4\xF6\xFC\r\n" + std::string(300, 'x');
    const TRunCase cases[] = {
        {"encrypt", true, plain},
        {"decrypt", false, cipher::Encrypt(plain, key)},
        {"decrypt a text block", false, textblock::Write(cipher::Encrypt(plain, key), "\r\n")},
    };
    for (const auto& c : cases) {
        const std::string expected = c.encrypt ? cipher::Encrypt(plain, key) : plain;
        TFakeForm counted(c.encrypt ? c.source : "links", c.encrypt ? "rechts" : c.source, key);
        counted.log.enabled = false;
        ASSERT_EQ(runCounted(c, counted, 0), nullptr) << c.name;
        const std::size_t allocations = g_count;
        ASSERT_GT(allocations, 3u) << c.name;

        for (std::size_t k = 1; k <= allocations; ++k) {
            TFakeForm form(c.encrypt ? c.source : "links", c.encrypt ? "rechts" : c.source, key);
            form.log.enabled = false;
            const std::exception_ptr failure = runCounted(c, form, k);
            ASSERT_NE(failure, nullptr) << c.name << ", allocation " << k;
            EXPECT_EQ(tarnwort::FailureText(failure), "Zu wenig Arbeitsspeicher")
                << c.name << ", allocation " << k;
            const auto& source = c.encrypt ? form.Eingabe : form.Ausgabe;
            const auto& destination = c.encrypt ? form.Ausgabe : form.Eingabe;
            EXPECT_EQ(source.value(), c.source) << c.name << ", allocation " << k;
            // The destination keeps its text or holds the first bytes produced.
            const std::string& d = destination.value();
            EXPECT_TRUE(d == (c.encrypt ? "rechts" : "links") || expected.starts_with(d))
                << c.name << ", allocation " << k;
            EXPECT_EQ(form.Label4.caption, "") << c.name << ", allocation " << k;
        }
    }
}

TEST(AllocationFailure, TheWindowShowsItAndGoesOn) {
    TForm1 form;
    form.show();
    auto* eingabe = windowtest::control<TAnsiMemo>(form, "Eingabe");
    auto* ausgabe = windowtest::control<TAnsiMemo>(form, "Ausgabe");
    windowtest::control<QComboBox>(form, "Schluessel")->setEditText("Wolke");
    std::string plain;
    while (plain.size() < (4 << 20)) {
        plain += "Eine Zeile Klartext, wie sie in einem langen Brief steht.\r\n";
    }
    eingabe->setText(plain);
    // Showing 4 MiB in Ausgabe needs 8 MiB of UTF-16; that set fails.
    g_failFrom = 6 << 20;
    const auto seen = windowtest::catchErrorBox([&] { form.Button1Click(); });
    g_failFrom = static_cast<std::size_t>(-1);
    EXPECT_EQ(seen.text, QStringLiteral("Zu wenig Arbeitsspeicher."));
    EXPECT_EQ(seen.title, QStringLiteral("Tarnwort"));
    EXPECT_EQ(eingabe->text(), plain);
    EXPECT_EQ(windowtest::control<QLabel>(form, "Label4")->text(), QString());

    eingabe->setText("weiter");
    form.Button1Click();
    EXPECT_EQ(ausgabe->text(), cipher::Encrypt("weiter", "Wolke"));
}

// A failure that escapes an event reaches the application object's error display.
class TThrowsOnEvent : public QObject {
  public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            throw std::bad_alloc();
        }
        return QObject::event(e);
    }
};

TEST(ApplicationObject, ShowsWhatEscapesAnEvent) {
    TThrowsOnEvent target;
    const auto seen = windowtest::catchErrorBox([&] {
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&target, &event);
    });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("Zu wenig Arbeitsspeicher."));
    EXPECT_EQ(seen.title, QStringLiteral("Tarnwort"));
}

TEST(ApplicationObject, NameAndGermanQtTexts) {
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Tarnwort"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Tarnwort"));
    EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "&Undo"),
              QStringLiteral("&Rückgängig"));
}

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
