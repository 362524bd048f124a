/*
 * Gives the caption of an integration method, looked up in the translations at each call, so it
 * follows the translators installed at that moment.
 */
#include "simulator/MethodCaption.h"

#include <QCoreApplication>

// A free function has no tr(), so each call names the context "MethodCaption" itself; translations
// are filed under it.
QString MethodCaption(TIntegratorKind Kind)
{
    switch (Kind) {
    case TIntegratorKind::Euler:
        return QCoreApplication::translate("MethodCaption", "Euler (Standard)");
    case TIntegratorKind::Leapfrog:
        return QCoreApplication::translate("MethodCaption", "Leapfrog");
    case TIntegratorKind::Yoshida4:
        return QCoreApplication::translate("MethodCaption", "Yoshida 4. Ordnung");
    case TIntegratorKind::Ias15:
        return QCoreApplication::translate("MethodCaption", "IAS15 (adaptiv)");
    case TIntegratorKind::LeapfrogKdk:
        return QCoreApplication::translate("MethodCaption", "Leapfrog (Kick-Drift-Kick)");
    case TIntegratorKind::Yoshida4Kdk:
        return QCoreApplication::translate("MethodCaption", "Yoshida 4. Ordnung (Kick-Drift-Kick)");
    }
    return {};
}
