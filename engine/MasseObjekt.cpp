/*
 * Allocates, copies and frees body records; the caller owns each returned record until FreeObject.
 */
#include "engine/MasseObjekt.h"

PMasseObjekt NewObject()
{
    return new TMasseObjekt();
}

void FreeObject(PMasseObjekt Body)
{
    delete Body;
}

PMasseObjekt CopyObject(const TMasseObjekt& Source)
{
    PMasseObjekt Copy = new TMasseObjekt(Source);
    Copy->MergePartner = nullptr;
    return Copy;
}
