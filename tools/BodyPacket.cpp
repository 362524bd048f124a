/*
 * Writes the bodies one after another into a flat byte array and reads them back in the same field
 * order. A body is a 4-byte name length, the name, a 4-byte colour and six doubles, so one with a
 * 3-byte name takes 59 bytes. There is no body count: reading goes on until the bytes run out, and
 * an empty packet adds no body. Numbers are copied in the machine's own byte order.
 */
#include "tools/BodyPacket.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

template <typename T>
void Put(std::vector<char>& Bytes, const T& Value)
{
    const auto At = Bytes.size();
    Bytes.resize(At + sizeof(T));
    std::memcpy(Bytes.data() + At, &Value, sizeof(T));
}

class TReader {
public:
    explicit TReader(std::span<const char> Bytes) : Rest(Bytes) { }
    bool AtEnd() const { return Rest.empty(); }
    template <typename T>
    T Take()
    {
        T Value;
        // Names of any length leave the numbers after them unaligned, so they are copied out, not
        // read through a cast pointer.
        std::memcpy(&Value, Bytes(sizeof(T)), sizeof(T));
        return Value;
    }
    // The pointer leads into the packet itself, so it is valid as long as the packet's memory is.
    const char* Bytes(std::size_t Count)
    {
        if (Rest.size() < Count)
            throw std::runtime_error("the bodies received are incomplete");
        const char* At = Rest.data();
        Rest = Rest.subspan(Count);
        return At;
    }

private:
    std::span<const char> Rest;
};

} // namespace

std::vector<char> PackBodies(const TGSystem& System)
{
    std::vector<char> Bytes;
    for (std::int32_t I = 0; I < System.GetCount(); ++I) {
        const TMasseObjekt& B = *System.Objects[I];
        Put(Bytes, static_cast<std::uint32_t>(B.Name.size()));
        Bytes.insert(Bytes.end(), B.Name.begin(), B.Name.end());
        Put(Bytes, B.Color);
        for (const double Value : {B.Mass, B.Diameter, B.SpeedX, B.SpeedY, B.PosX, B.PosY})
            Put(Bytes, Value);
    }
    return Bytes;
}

std::unique_ptr<TGSystem> UnpackBodies(std::span<const char> Packet)
{
    auto System = std::make_unique<TGSystem>();
    TReader In(Packet);
    while (!In.AtEnd()) {
        const auto Length = In.Take<std::uint32_t>();
        const char* Name = In.Bytes(Length);
        // The list owns the record from here on, so nothing below can leak it.
        std::unique_ptr<TMasseObjekt, void (*)(PMasseObjekt)> Record(NewObject(), FreeObject);
        System->Objects.Add(Record.get());
        // Released after Add has returned: if Add throws, Record still frees the object.
        const PMasseObjekt B = Record.release();
        B->Name.assign(Name, Length);
        B->Color = In.Take<std::int32_t>();
        for (double* Value : {&B->Mass, &B->Diameter, &B->SpeedX, &B->SpeedY, &B->PosX, &B->PosY})
            *Value = In.Take<double>();
    }
    return System;
}
