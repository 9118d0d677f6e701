#pragma once

namespace trellis
{

/** What the framework needs to know of the product that it serves.

    The framework never spells a product's name: the product defines productIdentity() once,
    in its own sources, from the identity that its build declares, and the framework reads
    the name from there (the settings, preset and news files' names, the image store's
    thread). A second product links the framework unchanged beside its own definition.
*/
struct ProductIdentity
{
    /** The product's display name; its file names are this without spaces. */
    const char* name;
};

/** Defined by the product. Any thread; the identity never changes. */
const ProductIdentity& productIdentity();

} // namespace trellis
