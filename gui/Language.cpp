#include "gui/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// lrelease builds it from translations/kelvara_en.ts; the build puts it into the program.
const QString EnglishTranslation = QStringLiteral(":/i18n/kelvara_en.qm");

} // namespace

std::optional<TLanguage> LanguageFromName(std::string_view Name)
{
    if (Name == "de")
        return TLanguage::German;
    if (Name == "en")
        return TLanguage::English;
    return std::nullopt;
}

bool InstallLanguage(TLanguage Language)
{
    if (Language == TLanguage::German) {
        // The program's own texts are German already; the toolkit's (the
        // file dialogs' buttons and columns, the standard buttons) come from
        // the system's German catalogue, where it is installed. Without it
        // they stay English, which is no reason not to start.
        auto* Toolkit = new QTranslator(QCoreApplication::instance());
        if (Toolkit->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(Toolkit);
        else
            delete Toolkit;
        return true;
    }
    auto* Translator = new QTranslator(QCoreApplication::instance());
    if (!Translator->load(EnglishTranslation)) {
        delete Translator;
        return false;
    }
    return QCoreApplication::installTranslator(Translator);
}

QString TranslatedText(TLanguage Language, const char* Context, const char* Source)
{
    if (Language == TLanguage::English) {
        QTranslator Translator;
        if (Translator.load(EnglishTranslation)) {
            QString Text = Translator.translate(Context, Source);
            if (!Text.isEmpty())
                return Text;
        }
    }
    return QString::fromUtf8(Source);
}
