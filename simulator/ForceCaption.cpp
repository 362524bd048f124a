/*
 * Maps a force kind to its translated caption; a value outside both cases gives a null string.
 */
#include "simulator/ForceCaption.h"

#include <QCoreApplication>

QString ForceCaption(TForceKind Kind)
{
    switch (Kind) {
    case TForceKind::Exact:
        return QCoreApplication::translate("ForceCaption", "exakt");
    case TForceKind::Tree:
        return QCoreApplication::translate("ForceCaption", "genähert");
    }
    return {};
}
