#include "engine/GSystem.h"

#include <cmath>

TGSystem::~TGSystem()
{
    Objects.FreeAll();
    Backup.FreeAll();
}

bool TGSystem::AddObject(PMasseObjekt Body)
{
    // NaN compares unequal to everything, so "not 0.0" is spelt as "> or <".
    if (Body == nullptr)
        return false;
    if (!(Body->Diameter < 0.0 || Body->Diameter > 0.0))
        return false;
    if (!(Body->Mass < 0.0 || Body->Mass > 0.0))
        return false;
    if (Body->Name.empty())
        return false;
    Objects.Add(Body);
    return true;
}

// Copies Source into Target. A source that never held a body leaves the
// target alone, so a reset before the first backup keeps what is there.
static void CopyList(const TBodyList& Source, TBodyList& Target)
{
    if (!Source.EverHeld())
        return;
    Target.FreeAll();
    Target.Reserve(Source.Count());
    for (std::int32_t I = 0; I < Source.Count(); ++I)
        Target.Add(CopyObject(*Source[I]));
}

void TGSystem::SaveBackup()
{
    CopyList(Objects, Backup);
    if (Objects.EverHeld())
        BackupSettings = Settings;
}

void TGSystem::RestoreBackup()
{
    CopyList(Backup, Objects);
    if (Backup.EverHeld())
        Settings = BackupSettings;
}
