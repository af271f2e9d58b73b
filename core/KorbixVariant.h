#pragma once

/** Which of the two deliverables a processor is.

    Both plug-ins share every source file; the Control variant leaves out the MIDI clock,
    the forwarding of the host's MIDI and the latency delay of controller messages.
*/
enum class KorbixVariant
{
    main,     ///< "Stelvar Korbix", the instrument
    control   ///< "Stelvar Korbix Control", the effect
};
