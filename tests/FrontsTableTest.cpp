// One table of cases (data/fronts.json), each row answered by the window through its commands,
// by tarnwort-cli as a program and by the page's engine through the C interface its worker
// calls; the page's rows marked for it run again in the real browsers (tests/web).
#include "CliTestSupport.h"
#include "WindowTestSupport.h"
#include "textblock/TextBlock.h"
#include "web/Engine.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>

#include <string>
#include <vector>

namespace {

using windowtest::control;
using windowtest::TShownBox;

struct TRow {
    std::string name;
    std::string command;  // encrypt, decrypt or seal
    std::string eingabe;
    std::string ausgabe;
    std::string key;
    QJsonObject window;
    QJsonObject page;
    QJsonObject cli;
};

std::string utf8(const QJsonValue& value) {
    return value.toString().toStdString();
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The table, with each {name} of a text replaced by the block of that name.
std::vector<TRow> loadRows() {
    QFile file(QStringLiteral(TEST_DATA_DIR "/fronts.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("no table of the fronts' cases");
    }
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject blocks = table["blocks"].toObject();
    const auto expand = [&](const QJsonValue& value) {
        QString text = value.toString();
        for (auto b = blocks.begin(); b != blocks.end(); ++b) {
            text.replace("{" + b.key() + "}", b.value().toString());
        }
        if (text.startsWith("{file:") && text.endsWith("}")) {
            QFile received(QStringLiteral(TEST_DATA_DIR "/received/") + text.mid(6).chopped(1));
            if (!received.open(QIODevice::ReadOnly)) {
                qFatal("no file %s", qPrintable(received.fileName()));
            }
            return received.readAll().toStdString();
        }
        return text.toStdString();
    };
    std::vector<TRow> rows;
    for (const QJsonValue& v : table["rows"].toArray()) {
        const QJsonObject row = v.toObject();
        rows.push_back({utf8(row["name"]), utf8(row["command"]), expand(row["eingabe"]),
                        expand(row["ausgabe"]),
                        row.contains("key") ? utf8(row["key"]) : utf8(table["key"]),
                        row["window"].toObject(), row["page"].toObject(), row["cli"].toObject()});
    }
    return rows;
}

bool holds(const std::string& text, const QJsonValue& part) {
    return text.find(utf8(part)) != std::string::npos;
}

class Fronts : public clitest::Cli, public testing::WithParamInterface<TRow> {
  protected:
    // The key as its file holds it: the line end after it is not part of the key.
    std::string keyFile() const {
        write("rowkey", GetParam().key + "\n");
        return path("rowkey");
    }
    std::vector<std::string> cliArgs(const std::string& command, const std::string& in) const {
        const bool encrypting = command != "decrypt";
        write("in", in);
        std::vector<std::string> args = {encrypting ? "encrypt" : "decrypt", "--key-file",
                                         keyFile(), "--in", path("in")};
        if (command == "encrypt") {
            args.push_back("--unsealed");
        }
        return args;
    }
};

TEST_P(Fronts, Window) {
    const TRow& r = GetParam();
    TForm1 form;
    form.setSealCosts({1, 8});
    auto* eingabe = control<TAnsiMemo>(form, "Eingabe");
    auto* ausgabe = control<TAnsiMemo>(form, "Ausgabe");
    eingabe->setPlainText(qs(r.eingabe));
    ausgabe->setPlainText(qs(r.ausgabe));
    // The key as the user pastes it into the key box.
    QLineEdit* keyLine = control<QComboBox>(form, "Schluessel")->lineEdit();
    QGuiApplication::clipboard()->setText(qs(r.key));
    keyLine->clear();
    keyLine->paste();
    const QString eingabeBefore = eingabe->toPlainText();
    const QString ausgabeBefore = ausgabe->toPlainText();

    TShownBox box = windowtest::catchErrorBox(
        [&] { r.command == "decrypt" ? form.Button2Click() : form.Button1Click(); });
    TShownBox asked;
    if (r.command == "seal" && !box.shown) {
        const auto copy = [&] { control<QAction>(form, "copyAsTextBlock")->trigger(); };
        asked = windowtest::answerBox(QMessageBox::Cancel, copy);
        if (asked.icon == QMessageBox::Critical) {
            box = asked;
        }
    }
    const QJsonObject& e = r.window;
    if (e.contains("refused") || e.contains("unchanged")) {
        EXPECT_EQ(box.shown, e.contains("refused")) << box.text.toStdString();
        if (box.shown) {
            EXPECT_TRUE(holds(box.text.toStdString(), e["refused"])) << box.text.toStdString();
            EXPECT_TRUE(holds(box.informative.toStdString(), e["next"]))
                << box.informative.toStdString();
        }
        EXPECT_EQ(eingabe->toPlainText(), eingabeBefore);
        EXPECT_EQ(ausgabe->toPlainText(), ausgabeBefore);
        return;
    }
    ASSERT_FALSE(box.shown) << box.text.toStdString();
    if (e.contains("asks")) {
        EXPECT_TRUE(asked.shown);
        EXPECT_TRUE(holds(asked.text.toStdString(), e["asks"])) << asked.text.toStdString();
        return;
    }
    // The window's cipher text is the command line's, byte for byte.
    if (r.command == "encrypt" && !r.cli.contains("refused")) {
        std::vector<std::string> args = cliArgs("encrypt", r.eingabe);
        args.back() = "--raw";
        EXPECT_EQ(ausgabe->text(), run(args).out) << "another key than the command line's";
    }
    if (r.command != "decrypt") {
        box = windowtest::catchErrorBox([&] { form.Button2Click(); });
        ASSERT_FALSE(box.shown) << box.text.toStdString();
    }
    EXPECT_EQ(eingabe->toPlainText().toStdString(), utf8(e["opensTo"]));
    if (e.contains("note")) {
        const std::string tip = eingabe->toolTip().toStdString();
        EXPECT_TRUE(utf8(e["note"]).empty() ? tip.empty() : holds(tip, e["note"])) << tip;
    }
}

struct TEngineResult {
    int kind;
    std::string field;
    std::string message;
    bool moved;
    std::string next;
};

TEngineResult engineRun(const std::string& command, const std::string& eingabe,
                        const std::string& ausgabe, const std::string& key) {
    const int keyBytes = static_cast<int>(key.size());
    TWebResult* r =
        command == "decrypt"
            ? tw_decrypt(ausgabe.data(), static_cast<int>(ausgabe.size()), eingabe.data(),
                         static_cast<int>(eingabe.size()), key.data(), keyBytes)
            : tw_encrypt(eingabe.data(), static_cast<int>(eingabe.size()), key.data(), keyBytes,
                         command == "encrypt" ? 1 : 0);
    TEngineResult result{tw_kind(r),
                         {tw_field(r), static_cast<std::size_t>(tw_field_length(r))},
                         {tw_message(r), static_cast<std::size_t>(tw_message_length(r))},
                         tw_moved(r) == 1,
                         {tw_next(r), static_cast<std::size_t>(tw_next_length(r))}};
    tw_free(r);
    return result;
}

TEST_P(Fronts, Page) {
    const TRow& r = GetParam();
    const QJsonObject& e = r.page;
    TEngineResult result = engineRun(r.command, r.eingabe, r.ausgabe, r.key);
    if (e.contains("refused")) {
        EXPECT_EQ(result.kind, kWebRefused);
        EXPECT_TRUE(holds(result.message, e["refused"])) << result.message;
        EXPECT_TRUE(holds(result.next, e["next"])) << result.next;
        return;
    }
    if (e.contains("unchanged")) {
        EXPECT_EQ(result.kind, kWebNothing);
        EXPECT_TRUE(holds(result.message, e["unchanged"])) << result.message;
        return;
    }
    ASSERT_NE(result.kind, kWebRefused) << result.message;
    if (e.contains("note")) {
        EXPECT_TRUE(holds(result.message, e["note"])) << result.message;
    }
    if (e.contains("block")) {
        EXPECT_EQ(result.kind, kWebSealed);
        EXPECT_TRUE(result.field.starts_with(textblock::kSealedBeginLine)) << result.field;
        return;
    }
    EXPECT_EQ(result.moved, e["moved"].toBool());
    // The page's block is the command line's, byte for byte.
    if (r.command == "encrypt" && !r.cli.contains("refused")) {
        EXPECT_EQ(result.field, run(cliArgs("encrypt", r.eingabe)).out)
            << "another block than the command line's";
    }
    if (r.command != "decrypt") {
        result = engineRun("decrypt", "", result.field, r.key);
    }
    EXPECT_EQ(result.field, utf8(e["opensTo"])) << result.message;
}

TEST_P(Fronts, CommandLine) {
    const TRow& r = GetParam();
    const QJsonObject& e = r.cli;
    const clitest::TResult result =
        run(cliArgs(r.command, r.command == "decrypt" ? r.ausgabe : r.eingabe));
    if (e.contains("refused")) {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(holds(result.err, e["refused"])) << result.err;
        return;
    }
    ASSERT_EQ(result.status, 0) << result.err;
    if (e.contains("note")) {
        EXPECT_TRUE(utf8(e["note"]).empty() ? result.err.empty() : holds(result.err, e["note"]))
            << result.err;
    }
    if (e.contains("block")) {
        EXPECT_TRUE(result.out.starts_with(textblock::kSealedBeginLine)) << result.out;
        return;
    }
    const std::string plain =
        r.command == "decrypt" ? result.out : run(cliArgs("decrypt", result.out)).out;
    EXPECT_EQ(plain, utf8(e["opensTo"]));
}

INSTANTIATE_TEST_SUITE_P(Table, Fronts, testing::ValuesIn(loadRows()), [](const auto& info) {
    std::string name;
    for (const char c : info.param.name) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += plain ? c : '_';
    }
    return std::to_string(info.index) + "_" + name;
});

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
