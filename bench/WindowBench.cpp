// The window as a user meets it: each command on a fresh form that is shown, exposed and painted,
// timed until its result has been painted, beside a bare QPlainTextEdit of the same size, font,
// wrap mode and scroll bars shown with the same result text, converted by the same field rule
// and put in by the same widget call. Then texts that once took time growing with their square,
// beside a normal text of the same size; then the window's peak memory over six encrypt/decrypt
// cycles of 10 MiB, beside two bare fields.
#include "cipher/Cipher.h"
#include "ui/AnsiMemo.h"
#include "ui/QtShownText.h"
#include "ui/Verbesserung1.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* kKey = "Sonnenblumenfeld7";
constexpr int kRepetitions = 7;

// German prose in lines of about 70 characters, with umlauts, ending in CR LF.
std::string prose(std::size_t size) {
    static const char* const kWords[] = {
        "Gr\xFC\xDF"
        "e",
        "aus",
        "K\xF6ln",
        "und",
        "\xC4rger",
        "\xFC"
        "ber",
        "das",
        "\xD6l",
        "Brief",
        "Stra\xDF"
        "e",
        "Tarnwort",
        "–"};
    std::string s;
    s.reserve(size + 16);
    std::size_t line = 0;
    for (std::size_t i = 0; s.size() < size; ++i) {
        const std::string word = kWords[(i * 7 + i / 5) % std::size(kWords)];
        s += word;
        line += word.size() + 1;
        if (line > 70) {
            s += "\r\n";
            line = 0;
        } else {
            s += ' ';
        }
    }
    s.resize(size);
    return s;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Until every pending event, paint included, has been handled.
void settle(QWidget& window) {
    QCoreApplication::processEvents();
    window.repaint();
    QCoreApplication::processEvents();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct TCase {
    bool encrypt;
    std::string source;
    bool pasted = false;  // the source came from elsewhere (else: the field's own text)
};

struct TTimes {
    double ours;
    double bare;
};

// One command on a fresh form, and the bare field for its result.
TTimes timeOnce(const TCase& c) {
    TForm1 form;
    form.findChild<QComboBox*>("Schluessel")->setEditText(kKey);
    auto* eingabe = form.findChild<TAnsiMemo*>("Eingabe");
    auto* ausgabe = form.findChild<TAnsiMemo*>("Ausgabe");
    TAnsiMemo* source = c.encrypt ? eingabe : ausgabe;
    TAnsiMemo* destination = c.encrypt ? ausgabe : eingabe;
    if (c.pasted) {
        source->setPlainText(ShownQString(c.source));
    } else {
        source->setText(c.source);
    }
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        qFatal("the window was never shown");
    }
    settle(form);
    const auto start = std::chrono::steady_clock::now();
    c.encrypt ? form.Button1Click() : form.Button2Click();
    settle(form);
    const double ours = seconds(std::chrono::steady_clock::now() - start);

    const std::string result = destination->text();
    QPlainTextEdit bare;
    bare.resize(destination->size());
    bare.setFont(destination->font());
    bare.setWordWrapMode(destination->wordWrapMode());
    // The field's scroll bars too: one that appears only once the text is long narrows the
    // field, and Qt then lays the whole text out a second time.
    bare.setVerticalScrollBarPolicy(destination->verticalScrollBarPolicy());
    bare.setHorizontalScrollBarPolicy(destination->horizontalScrollBarPolicy());
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare)) {
        qFatal("the window was never shown");
    }
    settle(bare);
    const auto bareStart = std::chrono::steady_clock::now();
    // The same widget call as the field's own: the whole document replaced through a cursor
    // (setPlainText is slower for texts of a few long lines, which would flatter the field).
    QTextCursor cursor(bare.document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(ShownQString(result));
    settle(bare);
    return {ours, seconds(std::chrono::steady_clock::now() - bareStart)};
}

TTimes timeCase(const TCase& c) {
    std::vector<double> ours, bare;
    for (int i = 0; i < kRepetitions; ++i) {
        const TTimes t = timeOnce(c);
        ours.push_back(t.ours);
        bare.push_back(t.bare);
    }
    return {median(ours), median(bare)};
}

const char* verdict(bool met) {
    return met ? "erreicht" : "VERFEHLT";
}

void commandsTable() {
    const std::size_t sizes[] = {10'000, 1 << 20, 10 << 20, 50 << 20};
    const char* const names[] = {"10 KB", "1 MiB", "10 MiB", "50 MiB"};
    std::printf(
        "\nFenster: Befehl bis zum Zeichnen, gegen ein bloßes QPlainTextEdit (Median von %d)\n",
        kRepetitions);
    std::printf("%-14s %-7s %10s %10s %7s %10s\n", "Befehl", "Text", "Tarnwort", "bloß", "Faktor",
                "Exponent");
    for (const bool encrypt : {true, false}) {
        std::vector<TTimes> times;
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            const std::string plain = prose(sizes[i]);
            times.push_back(timeCase({encrypt, encrypt ? plain : cipher::Encrypt(plain, kKey)}));
            const TTimes& t = times.back();
            char growth[32] = "";
            if (i > 0) {
                std::snprintf(growth, sizeof growth, "%.2f",
                              std::log(t.ours / times[i - 1].ours) /
                                  std::log(double(sizes[i]) / double(sizes[i - 1])));
            }
            std::printf("%-14s %-7s %8.1f ms %8.1f ms %6.2fx %10s\n",
                        encrypt ? "Verschlüsseln" : "Entschlüsseln", names[i], t.ours * 1e3,
                        t.bare * 1e3, t.ours / t.bare, growth);
        }
        const double exponent = std::log(times[3].ours / times[1].ours) / std::log(50.0);
        std::printf(
            "  Ziele: 10 KB unter 30 ms: %s (%.1f ms); 1 und 10 MiB höchstens 1,5x: %s; "
            "Exponent 1 bis 50 MiB höchstens 1,15: %s (%.2f)\n",
            verdict(times[0].ours < 0.030), times[0].ours * 1e3,
            verdict(times[1].ours <= 1.5 * times[1].bare && times[2].ours <= 1.5 * times[2].bare),
            verdict(exponent <= 1.15), exponent);
    }
}

void pathologicalTable() {
    constexpr std::size_t kSize = 1 << 20;
    const std::string normal = prose(kSize);
    std::string markers;
    while (markers.size() < kSize) {
        markers += "-----BEGIN TARNWORT----- ";
    }
    const std::string run(kSize, 'x');
    const struct {
        const char* name;
        TCase hostile;
        TCase normal;
    } cases[] = {
        {"eine Zeile aus BEGIN-Zeilen, eingefügt, entschlüsselt",
         {false, markers, true},
         {false, cipher::Encrypt(normal, kKey), true}},
        {"lauter CR, verschlüsselt", {true, std::string(kSize, '\r')}, {true, normal}},
        {"ohne Leerzeichen, verschlüsselt", {true, run}, {true, normal}},
        {"ohne Leerzeichen, ins Eingabefeld entschlüsselt",
         {false, cipher::Encrypt(run, kKey)},
         {false, cipher::Encrypt(normal, kKey)}},
    };
    std::printf(
        "\nFenster: feindliche Texte von 1 MiB gegen einen normalen Text derselben Größe"
        "\n(und das bloße Feld mit demselben Ergebnis)\n");
    for (const auto& c : cases) {
        const TTimes hostile = timeCase(c.hostile);
        const double normalTime = timeCase(c.normal).ours;
        std::printf(
            "%-55s %8.1f ms gegen %8.1f ms: %5.2fx (Ziel höchstens 3x: %s); bloß %8.1f ms\n",
            c.name, hostile.ours * 1e3, normalTime * 1e3, hostile.ours / normalTime,
            verdict(hostile.ours <= 3 * normalTime), hostile.bare * 1e3);
    }
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs `work` in a child process of its own (peak memory is a process's own), with its own
// QApplication; gives back the numbers it wrote.
std::vector<long> inChild(int argc, char** argv, const std::function<std::vector<long>()>& work) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        QApplication app(argc, argv);
        const std::vector<long> numbers = work();
        [[maybe_unused]] const auto written =
            write(fds[1], numbers.data(), numbers.size() * sizeof(long));
        _exit(0);
    }
    close(fds[1]);
    std::vector<long> numbers(8);
    const ssize_t got = read(fds[0], numbers.data(), numbers.size() * sizeof(long));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    numbers.resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(long) : 0);
    return numbers;
}

void memoryTable(int argc, char** argv) {
    constexpr std::size_t kSize = 10 << 20;
    const std::vector<long> bare = inChild(argc, argv, [] {
        const std::string plain = prose(kSize);
        QPlainTextEdit left, right;
        for (QPlainTextEdit* field : {&left, &right}) {
            field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        left.setPlainText(ShownQString(plain));
        right.setWordWrapMode(QTextOption::WrapAnywhere);
        right.setPlainText(ShownQString(cipher::Encrypt(plain, kKey)));
        left.show();
        right.show();
        settle(left);
        settle(right);
        return std::vector<long>{peakKiB()};
    });
    const std::vector<long> ours = inChild(argc, argv, [] {
        TForm1 form;
        form.findChild<QComboBox*>("Schluessel")->setEditText(kKey);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) {
            qFatal("the window was never shown");
        }
        auto* eingabe = form.findChild<TAnsiMemo*>("Eingabe");
        // Pasted in, as a user would.
        QGuiApplication::clipboard()->setText(ShownQString(prose(kSize)));
        eingabe->selectAll();
        eingabe->paste();
        QGuiApplication::clipboard()->clear();
        std::vector<long> peaks;
        for (int cycle = 1; cycle <= 6; ++cycle) {
            form.Button1Click();
            settle(form);
            form.Button2Click();
            settle(form);
            if (cycle == 1 || cycle == 6) {
                peaks.push_back(peakKiB());
            }
        }
        return peaks;
    });
    if (bare.size() != 1 || ours.size() != 2) {
        std::printf("\nSpeicher: Messung fehlgeschlagen\n");
        return;
    }
    std::printf("\nSpeicher (Spitze des Prozesses), 10 MiB Text:\n");
    std::printf("  zwei bloße Felder mit beiden Texten:      %7ld KiB\n", bare[0]);
    std::printf(
        "  Fenster nach dem ersten Zyklus:           %7ld KiB (%.2fx der bloßen Felder, "
        "Ziel höchstens 2x: %s)\n",
        ours[0], double(ours[0]) / bare[0], verdict(ours[0] <= 2 * bare[0]));
    std::printf(
        "  Fenster nach sechs Zyklen:                %7ld KiB (%.2fx nach dem ersten, "
        "Ziel höchstens 1,3x: %s)\n",
        ours[1], double(ours[1]) / ours[0], verdict(ours[1] <= 1.3 * ours[0]));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    memoryTable(argc, argv);
    QApplication app(argc, argv);
    std::printf("Plattform: %s\n", qPrintable(QGuiApplication::platformName()));
    commandsTable();
    pathologicalTable();
    return 0;
}
