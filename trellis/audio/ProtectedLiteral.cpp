/*
 * Restores ten-byte buffers, nine text bytes plus guard, in place.
 */
#include "trellis/audio/ProtectedLiteral.h"

namespace trellis
{

char* decodeLiteral9 (char* buffer) noexcept
{
    restoreLiteral (buffer, 9, commonLiteralKey);
    return buffer;
}

} // namespace trellis
