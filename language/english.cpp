// The texts in English.
#include "language/texts.h"

// Holds the English table of every text the administrator sees, and is the table a call falls back
// to: CallTexts starts at it, and TextsFor returns it whenever no other table matches both the
// primary language and the ANSI code page. Its bytes are ASCII only, so they read the same under
// any code page. A notice about a value is put together from the pieces in order, such as "The
// value \"MSNs\" of the registry key\n" + key + "\ncannot be " + "read" + ":\n" + reason. The
// verbs in couldNotBe follow SettingsStep's order, with the first for a step not named.
const Texts EnglishTexts = {
    // ASCII only: the same letters in every ANSI code page.
    .codePage = 0,

    .caption = "Kestin NDIS WAN CAPI Driver Properties",
    .channel1Label = "B channel &1",
    .channel2Label = "B channel &2",
    .buildFormat = "Build: %s",
    .msnGroup = "Multiple Subscriber Number (MSN)",
    .outgoingHeader = "Outgoing MSN",
    .incomingHeader = "Incoming MSN",
    .controllerLabel = "ISDN-Controller &Number:",
    .okButton = "&OK",
    .cancelButton = "&Cancel",

    .controllerMissingHint =
        "The specified ISDN-Controller does not exist.\nPlease select an ISDN-Controller from the list.",
    .controllerHint =
        "Specify the number of the ISDN-Controller to be used. If you work with the Kestin ISDN-Controller Lumen, "
        "enter the number of the S0 port (see manual).",
    .primaryRateControllerHint =
        "The ISDN-Controller selected is an ISDN-Controller for the S2M port.\nMSN configurations are not possible for "
        "the S2M controller or the Kestin ISDN-Controller Sable / Sable-R.",
    .countNotKnownHint =
        "The number of B channels of the ISDN-Controller selected is not known: the CAPI 2.0 library does not "
        "answer.\nPlease select another ISDN-Controller, or cancel.",
    .outgoingMsnHintFormat =
        "Enter the MSN for outgoing calls on B channel %d%s.\nIf no MSN is specified, the first MSN from the assigned "
        "block will be used.",
    .incomingMsnHintFormat =
        "Enter the MSN for incoming calls on B channel %d%s.\nIf no MSN is specified, incoming data calls will be "
        "signaled to all MSNs.",
    .controllerSuffixFormat = " of Controller %d",
    .noSelectionOutgoingSuffix = " Hallo",

    .loadHeadline = "The stored settings could not be read, so nothing was changed. ",
    .saveHeadline = "The settings could not be saved. ",
    .capiSilent =
        "The CAPI 2.0 library does not answer, so the ISDN-Controllers cannot be configured now. Nothing was changed.",
    .countNotKnownFormat =
        "The CAPI 2.0 library did not answer, so the number of B channels of ISDN-Controller %lu is not known. Nothing "
        "was saved: select another ISDN-Controller, press OK again later, or cancel.",
    .bChannelsChangedFormat =
        "The CAPI 2.0 library now reports %lu B channels for ISDN-Controller %lu, so the settings shown have changed. "
        "Nothing was saved: check them, then press OK again, or cancel.",
    .registryKeyPlace = "The registry key\n",
    .valueOfKeyBefore = "The value \"",
    .valueOfKeyAfter = "\" of the registry key\n",
    .cannotBeBefore = "\ncannot be ",
    .cannotBeAfter = ":\n",
    .couldNotBe = {
        "used", "opened for reading", "opened for writing", "read", "written", "deleted", "opened or created",
    },
    .unrestoredHeadline = "\n\nNot put back as it was, so the adapter is left partly configured:",
    .unknownReasonFormat = "error %ld",
};
