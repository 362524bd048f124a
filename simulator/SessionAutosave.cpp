/*
 * Keeps a copy of the running session on disk and offers it back at the next start. Begin takes
 * the session and reads what was left, OfferRestore settles the question and sets the baseline in
 * Last, and only then does Start let the clock tick. Each tick takes a fresh copy, compares it
 * with Last and hands it to the writer if they differ. End stops the clock and closes the session.
 */
#include "simulator/SessionAutosave.h"

#include "gui/ErrorText.h"
#include "gui/KelvaraApplication.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Compares representations, not values: a NaN equals an identical NaN, so it does not force a
// write at every tick, while 0.0 and -0.0 count as different.
bool SameBits(double A, double B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// Bit for bit, forces and merge partners aside: they are the step's own
// scratch, not what a person would miss.
bool SameBodies(const std::vector<TMasseObjekt>& A, const std::vector<TMasseObjekt>& B)
{
    if (A.size() != B.size())
        return false;
    for (std::size_t I = 0; I < A.size(); ++I) {
        const TMasseObjekt& X = A[I];
        const TMasseObjekt& Y = B[I];
        if (X.Name != Y.Name || X.Color != Y.Color || !SameBits(X.Mass, Y.Mass) || !SameBits(X.Diameter, Y.Diameter) ||
            !SameBits(X.SpeedX, Y.SpeedX) || !SameBits(X.SpeedY, Y.SpeedY) || !SameBits(X.PosX, Y.PosX) ||
            !SameBits(X.PosY, Y.PosY))
            return false;
    }
    return true;
}

bool SameScenario(const std::optional<TScenarioState>& A, const std::optional<TScenarioState>& B)
{
    // Two absent scenarios are the same; one absent and one present are not. Past this line both
    // can be dereferenced.
    if (!A || !B)
        return !A && !B;
    return A->InForce == B->InForce && A->Own == B->Own && A->Settings == B->Settings &&
           A->BackupSettings == B->BackupSettings && A->OwnInForce == B->OwnInForce && SameBodies(A->Backup, B->Backup);
}

bool SameCopy(const TSessionCopy& A, const TSessionCopy& B)
{
    return SameBodies(A.Bodies, B.Bodies) && SameBits(A.State.ElapsedTime, B.State.ElapsedTime) &&
           SameBits(A.State.TimeStep, B.State.TimeStep) && A.State.Method == B.State.Method &&
           SameBits(A.State.Tolerance, B.State.Tolerance) && A.State.Forces == B.State.Forces &&
           SameBits(A.State.Theta, B.State.Theta) && SameScenario(A.Scenario, B.Scenario);
}

} // namespace

TSessionAutosave::TSessionAutosave(std::filesystem::path Folder, std::function<TSessionCopy()> Copy,
                                   std::chrono::milliseconds Interval, QObject* Parent)
    : QObject(Parent)
    , Autosave(std::move(Folder))
    , Copy(std::move(Copy))
{
    // Only the interval is set here; the clock stays still until Start.
    Clock.setInterval(Interval);
    connect(&Clock, &QTimer::timeout, this, &TSessionAutosave::SaveIfChanged);
}

std::unique_ptr<TCheckpoint> TSessionAutosave::Begin()
{
    // This local Last is the verdict on the previous session and hides the member of the same
    // name, which Begin leaves alone.
    const TLastSession Last = Autosave.BeginSession();
    if (Last != TLastSession::Restorable)
        return nullptr;
    return std::make_unique<TCheckpoint>(ReadCheckpoint(Autosave.SavePath().string()));
}

void TSessionAutosave::Start()
{
    if (Autosave.Active())
        Clock.start();
}

void TSessionAutosave::MarkSaved()
{
    Last = Copy();
}

void TSessionAutosave::SaveNow()
{
    // With no last copy there is nothing to compare with, so SaveIfChanged writes even if the
    // bodies are unchanged. The write still needs an active session.
    Last.reset();
    SaveIfChanged();
}

void TSessionAutosave::SaveIfChanged()
{
    if (!Autosave.Active())
        return;
    // The writer works on its own thread, so a failure is only learned of at a later call, before
    // the next copy is taken. While errors keep coming, FailureShown holds back further signals; a
    // call that finds none rearms it.
    if (const std::optional<std::string> Error = Autosave.TakeError()) {
        if (!FailureShown) {
            FailureShown = true;
            emit Failed(QString::fromStdString(*Error));
        }
        // Written again at this tick, whether or not the bodies changed.
        Last.reset();
    } else {
        FailureShown = false;
    }
    TSessionCopy Now = Copy();
    if (Last && SameCopy(*Last, Now))
        return;
    // Save comes before the move, which empties Now. Last is set without waiting for the write's
    // outcome; a failure reported later clears it again.
    Autosave.Save(Now.Bodies, Now.State, Now.Scenario);
    Last = std::move(Now);
}

void TSessionAutosave::End()
{
    // Stopped first, so that no tick hands over another copy once the session has ended.
    Clock.stop();
    Autosave.EndSession();
}

bool AskToRestoreLastSession(QWidget* Parent)
{
    QMessageBox Box(QMessageBox::Question, QCoreApplication::applicationName(),
                    QCoreApplication::translate("TSessionAutosave", "Letzte Sitzung wiederherstellen?"),
                    QMessageBox::NoButton, Parent);
    QPushButton* Yes = Box.addButton(QCoreApplication::translate("TSessionAutosave", "Ja"), QMessageBox::YesRole);
    QPushButton* No = Box.addButton(QCoreApplication::translate("TSessionAutosave", "Nein"), QMessageBox::NoRole);
    Box.setDefaultButton(Yes);
    // Dismissing the box with Escape counts as no.
    Box.setEscapeButton(No);
    Box.exec();
    return Box.clickedButton() == Yes;
}

std::unique_ptr<TCheckpoint> BeginSession(TSessionAutosave& Autosave)
{
    try {
        return Autosave.Begin();
    } catch (const std::exception& Error) {
        // The error is shown here and turned into nullptr, which OfferRestore treats like a start
        // with nothing to bring back.
        ShowError(ErrorText(Error));
        return nullptr;
    }
}

bool OfferRestore(TSessionAutosave& Autosave, const TCheckpoint* Last, QWidget* Parent,
                  const std::function<void(const TCheckpoint&)>& Restore)
{
    bool Restored = false;
    if (Last && AskToRestoreLastSession(Parent)) {
        RunHandler([&] {
            Restore(*Last);
            // Set last, so a Restore that throws leaves it false.
            Restored = true;
        });
    }
    // A restored session goes to disk at once and whole (an older autosave
    // lacks its settings and reset point), so that the next crash brings
    // back what shows. A fresh start is what any start shows; nothing is
    // written until it changes.
    if (Restored)
        Autosave.SaveNow();
    else
        Autosave.MarkSaved();
    // Started only after the baseline is settled, since a tick with Last empty would write
    // whatever is there.
    Autosave.Start();
    return Restored;
}

bool BeginSessionOfferingRestore(TSessionAutosave& Autosave, QWidget* Parent,
                                 const std::function<void(const TCheckpoint&)>& Restore)
{
    const std::unique_ptr<TCheckpoint> Last = BeginSession(Autosave);
    // Last owns the checkpoint until OfferRestore returns; Restore gets only a reference to it.
    return OfferRestore(Autosave, Last.get(), Parent, Restore);
}

std::chrono::milliseconds AutosaveInterval()
{
    if (const char* Text = std::getenv("KELVARA_AUTOSAVE_SECONDS")) {
        char* End = nullptr;
        const double Seconds = std::strtod(Text, &End);
        // The whole text must be a number: "1.5" gives 1500 ms, "60s" falls back to the default
        // because parsing stops at the s. "0.0001" rounds to 0 ms and is raised to 1, since a zero
        // interval would make the timer fire continuously.
        if (End != Text && *End == '\0' && std::isfinite(Seconds) && Seconds > 0.0 && Seconds <= 86400.0)
            return std::chrono::milliseconds(std::max<long long>(1, std::llround(Seconds * 1000.0)));
    }
    return TSessionAutosave::DefaultInterval;
}
