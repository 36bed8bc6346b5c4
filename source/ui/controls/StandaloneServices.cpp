/*
 * Keeps one process-wide set of services in a function-local static; install replaces it wholesale
 * and installed reads it.
 */
#include "ui/controls/StandaloneServices.h"

namespace sorvane
{

namespace
{
StandaloneServices& services()
{
    static StandaloneServices current;
    return current;
}
} // namespace

void StandaloneServices::install (StandaloneServices newServices)
{
    services() = std::move (newServices);
}

const StandaloneServices& StandaloneServices::installed()
{
    return services();
}

} // namespace sorvane
