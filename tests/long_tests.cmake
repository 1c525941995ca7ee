# Included by CTest after the discovered tests: the longest ones, started first, so that none is
# left running alone at the end of a run while the other cores idle. Each cost is about its
# seconds in the sanitizer tree; once a tree has run its tests, CTest's own measurements take
# over. A name that is not built here is passed over.
set_tests_properties(GameScreenshot.EveryScreenShowsItselfAndNothingUnderIt PROPERTIES COST 60)
set_tests_properties(Autopilot.PlaysTheWholeGameByPressesAlone PROPERTIES COST 40)
set_tests_properties(ShippedScene.EveryScreenKeepsPressesFromWhatLiesUnderIt PROPERTIES COST 30)
set_tests_properties(UnicodeTables.LowerCaseEveryCodePointAndSigmaContextAsIcu PROPERTIES COST 20)
set_tests_properties(Saving.KilledDuringPurchasesKeepsEveryPurchaseWhole PROPERTIES COST 15)
set_tests_properties(Skimlark.RoundEndingOnARedWallSavesAndTheNextStartRestores PROPERTIES COST 12)
set_tests_properties(ShippedTexts.NoGlyphIsCutAtAnyScale PROPERTIES COST 22)
set_tests_properties(PluralTables.CategoriesAndCountsAsIcuForEveryLocale PROPERTIES COST 10)
set_tests_properties(PluralRules.EveryBuiltInLocaleAgreesWithIcuFromZeroToAThousand PROPERTIES COST 7)
set_tests_properties(FloatChars.DoublesWriteAsTheStandardLibraryWrites PROPERTIES COST 6)
set_tests_properties(Readme.EveryCommandWorksAsWritten PROPERTIES COST 5)
