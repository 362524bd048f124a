// Every text a window shows a person, for the language tests: captions,
// titles, tooltips, accessible names, items, tab and header texts, file
// dialog titles and filters. Qt's own texts inside a file dialog are Qt's,
// not the program's, and are left out.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QTranslator>
#include <QWidget>

// Walks a window and its descendant widgets and turns what they display into a flat list of place
// and text pairs. ShownTexts gathers the list, with InsideFileDialog deciding which widgets to
// leave out and WidgetPath naming the place of the rest. GermanIn and EnglishFor work on plain
// strings and need no window: one picks out German words by pattern, the other looks a source text
// up in the English translation. Both keep their costly object, the compiled pattern or the loaded
// translator, in a static for later calls.
struct TShownText {
    QString Where; // the widget's path below the window and what of it
    QString Text;
};

// Climbs from the widget to the window and prepends each name, so the outermost part comes first.
// The window itself gives an empty path, and its title is then listed as ":title".
inline QString WidgetPath(QWidget* Widget, QWidget* Window)
{
    QStringList Parts;
    for (QObject* Object = Widget; Object && Object != Window; Object = Object->parent()) {
        QString Part = Object->objectName();
        if (Part.isEmpty()) {
            // Without an object name, the class and the index among the parent's children keep
            // siblings apart: a QLabel that is the third child becomes "QLabel#2". The index
            // counts layouts and other non-widget children too.
            Part = QString::fromLatin1(Object->metaObject()->className());
            if (QObject* Parent = Object->parent())
                Part += QLatin1Char('#') + QString::number(Parent->children().indexOf(Object));
        }
        Parts.prepend(Part);
    }
    return Parts.join(QLatin1Char('/'));
}

// The climb starts at the parent, so a file dialog does not count as inside itself and its own
// title and filters are still collected.
inline bool InsideFileDialog(QWidget* Widget)
{
    for (QObject* Object = Widget->parent(); Object; Object = Object->parent())
        if (qobject_cast<QFileDialog*>(Object))
            return true;
    return false;
}

inline QList<TShownText> ShownTexts(QWidget* Window)
{
    QList<TShownText> Texts;
    // findChildren returns descendants only, so the window has to be put in by hand. Visibility is
    // not checked: hidden widgets are listed too.
    QList<QWidget*> Widgets{Window};
    Widgets += Window->findChildren<QWidget*>();
    for (QWidget* Widget : Widgets) {
        if (InsideFileDialog(Widget))
            continue;
        const QString Path = WidgetPath(Widget, Window);
        // Blank texts are dropped, but the others are kept untrimmed, as the widget holds them.
        auto Add = [&](const QString& What, const QString& Text) {
            if (!Text.trimmed().isEmpty())
                Texts.append({Path + QLatin1Char(':') + What, Text});
        };
        if (Widget->isWindow())
            Add(QStringLiteral("title"), Widget->windowTitle());
        Add(QStringLiteral("tooltip"), Widget->toolTip());
        Add(QStringLiteral("accessible"), Widget->accessibleName());
        Add(QStringLiteral("whatsthis"), Widget->whatsThis());
        if (auto* Button = qobject_cast<QAbstractButton*>(Widget))
            Add(QStringLiteral("text"), Button->text());
        if (auto* Label = qobject_cast<QLabel*>(Widget))
            Add(QStringLiteral("text"), Label->text());
        if (auto* Group = qobject_cast<QGroupBox*>(Widget))
            Add(QStringLiteral("title"), Group->title());
        if (auto* Tabs = qobject_cast<QTabWidget*>(Widget))
            for (int I = 0; I < Tabs->count(); ++I)
                Add(QStringLiteral("tab%1").arg(I), Tabs->tabText(I));
        if (auto* Combo = qobject_cast<QComboBox*>(Widget)) {
            for (int I = 0; I < Combo->count(); ++I)
                Add(QStringLiteral("item%1").arg(I), Combo->itemText(I));
            // In an editable combo box this can be a text that is none of the items; otherwise it
            // repeats the selected one under another place.
            Add(QStringLiteral("current"), Combo->currentText());
            Add(QStringLiteral("placeholder"), Combo->placeholderText());
        }
        if (auto* Edit = qobject_cast<QLineEdit*>(Widget)) {
            Add(QStringLiteral("text"), Edit->text());
            Add(QStringLiteral("placeholder"), Edit->placeholderText());
        }
        if (auto* Memo = qobject_cast<QPlainTextEdit*>(Widget))
            Add(QStringLiteral("text"), Memo->toPlainText());
        if (auto* List = qobject_cast<QListWidget*>(Widget))
            for (int I = 0; I < List->count(); ++I)
                Add(QStringLiteral("item%1").arg(I), List->item(I)->text());
        // The header only: the cells hold the bodies' own names and numbers.
        if (auto* Table = qobject_cast<QTableWidget*>(Widget))
            for (int I = 0; I < Table->columnCount(); ++I)
                if (QTableWidgetItem* Header = Table->horizontalHeaderItem(I))
                    Add(QStringLiteral("header%1").arg(I), Header->text());
        if (auto* Dialog = qobject_cast<QFileDialog*>(Widget))
            Add(QStringLiteral("filters"), Dialog->nameFilters().join(QStringLiteral(";;")));
    }
    return Texts;
}

// German words and letters of the programs' texts; none may be left in an
// English window.
inline QStringList GermanIn(const QString& Text)
{
    // An umlaut or ß matches anywhere, a listed word only as a whole: "Größe" gives "ö" and "ß",
    // while "Massed" gives nothing. The Unicode option makes the word boundaries treat umlauts as
    // letters.
    static const QRegularExpression German(
        QStringLiteral(
            "[äöüÄÖÜß]|\\b(anzeigen|anzahl|objekte?|objektnamen|objektdetails|masse|masseobjekte|durchmesser|durchm|"
            "genauigkeit|berechnungen?|zeit|tage|vergangene|einstellungen|datentabelle|darstellung|zoomfaktor|"
            "aktuelles|bearbeiten|einwerfen|neues?|erzeugen|sonnensystem|abstand|impuls|spirale|eigenschaften|"
            "beispiele?|singlecore|optimiert|mehrere|lohnen|wenigen|rechnet|konstant|halten|sekunde|aktualisieren|"
            "fehler|vorhanden|zwischen|liegen|pausiert|gravitationssimulator|auf|kontakt|bitte|melden|entwickler|"
            "konnte|nicht|hinzugef|werden|geschw|gesamtenergie|gesamtimpuls|verschmelzung|langsamer|schneller|"
            "speichern|szenario|textdokument|ergebnisse|datei|gespeichert|unbekannter?|sprache|aufruf|die|der|"
            "und|mit|ein|pro|von|bis|bahnen|diagramm|achterschleife|doppelstern|galaxienkollision|planetenring|"
            "trojaner|satellit|exakt)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QStringList Found;
    for (auto Match = German.globalMatch(Text); Match.hasNext();)
        Found << Match.next().captured();
    return Found;
}

// Every English text the built-in translation offers for Source, under any
// of the programs' contexts; empty when Source is not a translated text.
inline QStringList EnglishFor(const QString& Source)
{
    // The translator is loaded on the first call and belongs to the application object, so that
    // object must outlive every call. It is not installed here, so lookups leave the displayed
    // language alone.
    static QTranslator* English = [] {
        auto* Translator = new QTranslator(QCoreApplication::instance());
        // Without the built-in translation every text would look untranslated.
        if (!Translator->load(QStringLiteral(":/i18n/kelvara_en.qm")))
            qFatal("the built-in English translation is missing");
        return Translator;
    }();
    // Held in a variable because the lookups below use its raw pointer.
    const QByteArray Bytes = Source.toUtf8();
    QStringList Found;
    // A translation is filed under its context, so a text from a context not listed here comes
    // back as untranslated.
    for (const char* Context :
         {"TSimulatorWindow", "TSettingsWindow", "TDataTableWindow", "StatusLines", "ConservationLines",
          "KelvaraApplication", "StrToFloat", "StrToInt", "RefuseMass", "SaveResultFile", "TBenchChartWindow",
          "TBenchWindow", "BenchProtocol", "MethodCaption", "ForceCaption", "TKeyHelpWindow", "TEnergyChartWindow"}) {
        // The cast gives the list one element type; a bare nullptr beside string literals would
        // not compile.
        for (const char* Comment :
             {static_cast<const char*>(nullptr), "the name a new body gets", "example scenario"}) {
            const QString Text = English->translate(Context, Bytes.constData(), Comment);
            // Up to 51 lookups (17 contexts by 3 comments) can give the same text, which is kept
            // once.
            if (!Text.isEmpty() && !Found.contains(Text))
                Found << Text;
        }
    }
    return Found;
}
