// The texts in German, in the terms of German ISDN administrators. Written in code page 1252, its
// letters beyond ASCII as octal escapes: \344 ä, \366 ö, \374 ü, \337 ß, \304 Ä, \326 Ö, \334 Ü.
#include "language/texts.h"

// Holds the German table, which TextsFor picks only when the user's primary language is 0x07 (any
// sublanguage) and the system's ANSI code page is 1252; under any other code page its escaped
// bytes would show as other letters, so English is used instead. The pieces of a notice keep
// German word order: the verb from couldNotBe comes between cannotBeBefore and cannotBeAfter,
// giving "\nkann nicht " + "gelesen" + " werden:\n" + reason. The '&' mnemonics 1, 2, N, O and A
// stay unique within the dialog, and the format strings take the same arguments as the English
// ones.
const Texts GermanTexts = {
    .codePage = 1252,

    .caption = "Eigenschaften des Kestin NDIS WAN CAPI-Treibers",
    .channel1Label = "B-Kanal &1",
    .channel2Label = "B-Kanal &2",
    // German Windows names a build a build too.
    .buildFormat = "Build: %s",
    .msnGroup = "Mehrfachrufnummer (MSN)",
    .outgoingHeader = "Abgehende MSN",
    .incomingHeader = "Ankommende MSN",
    .controllerLabel = "ISDN-Controller-&Nummer:",
    .okButton = "&OK",
    .cancelButton = "&Abbrechen",

    .controllerMissingHint =
        "Der angegebene ISDN-Controller ist nicht vorhanden.\nBitte w\344hlen Sie einen ISDN-Controller aus der Liste.",
    .controllerHint =
        "Geben Sie die Nummer des zu verwendenden ISDN-Controllers an. Beim Kestin ISDN-Controller Lumen geben Sie "
        "die Nummer des S0-Anschlusses an (siehe Handbuch).",
    .primaryRateControllerHint =
        "Der gew\344hlte ISDN-Controller ist einer f\374r den S2M-Anschluss.\nMSN-Einstellungen sind f\374r "
        "S2M-Controller und den Kestin ISDN-Controller Sable / Sable-R nicht m\366glich.",
    .countNotKnownHint =
        "Die Zahl der B-Kan\344le dieses ISDN-Controllers ist nicht bekannt: Die CAPI 2.0-Bibliothek antwortet "
        "nicht.\nBitte w\344hlen Sie einen anderen ISDN-Controller, oder brechen Sie ab.",
    .outgoingMsnHintFormat =
        "Geben Sie die MSN f\374r abgehende Rufe auf B-Kanal %d%s ein.\nIst keine MSN angegeben, wird die erste MSN "
        "des zugeteilten Rufnummernblocks verwendet.",
    .incomingMsnHintFormat =
        "Geben Sie die MSN f\374r ankommende Rufe auf B-Kanal %d%s ein.\nIst keine MSN angegeben, werden ankommende "
        "Datenrufe an alle MSNs gemeldet.",
    .controllerSuffixFormat = " von Controller %d",
    .noSelectionOutgoingSuffix = " Hallo",

    .loadHeadline = "Die gespeicherten Einstellungen konnten nicht gelesen werden, daher wurde nichts ge\344ndert. ",
    .saveHeadline = "Die Einstellungen konnten nicht gespeichert werden. ",
    .capiSilent =
        "Die CAPI 2.0-Bibliothek antwortet nicht, daher k\366nnen die ISDN-Controller jetzt nicht eingerichtet werden. "
        "Es wurde nichts ge\344ndert.",
    .countNotKnownFormat =
        "Die CAPI 2.0-Bibliothek hat nicht geantwortet, daher ist die Anzahl der B-Kan\344le von ISDN-Controller %lu "
        "nicht bekannt. Es wurde nichts gespeichert: W\344hlen Sie einen anderen ISDN-Controller, dr\374cken Sie "
        "sp\344ter erneut OK, oder brechen Sie ab.",
    .bChannelsChangedFormat =
        "Die CAPI 2.0-Bibliothek meldet jetzt %lu B-Kan\344le f\374r ISDN-Controller %lu, daher haben sich die "
        "angezeigten Einstellungen ge\344ndert. Es wurde nichts gespeichert: Pr\374fen Sie sie, und dr\374cken Sie "
        "dann erneut OK, oder brechen Sie ab.",
    .registryKeyPlace = "Der Registrierungsschl\374ssel\n",
    .valueOfKeyBefore = "Der Wert \"",
    .valueOfKeyAfter = "\" des Registrierungsschl\374ssels\n",
    .cannotBeBefore = "\nkann nicht ",
    .cannotBeAfter = " werden:\n",
    .couldNotBe = {
        "verwendet", "zum Lesen ge\366ffnet", "zum Schreiben ge\366ffnet", "gelesen", "geschrieben", "gel\366scht",
        "ge\366ffnet oder erstellt",
    },
    .unrestoredHeadline =
        "\n\nNicht auf den vorigen Stand zur\374ckgesetzt, daher ist der Adapter nur teilweise eingerichtet:",
    .unknownReasonFormat = "Fehler %ld",
};
