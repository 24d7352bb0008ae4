// The message catalogue: every text in every language, byte for byte after
// conversion from its stored code page 850, trailing blanks and "\r"
// included.
#include <gtest/gtest.h>

#include <string>

#include "installer/message_catalogue.h"
#include "platform/cp850.h"

namespace {

// One row of the expected catalogue. The test requires exactly one row per message id, listed in
// the id's own order, so a new message needs its row inserted at the matching position rather than
// appended.
struct Expected {
  // Must equal the row's index in expected_texts. The test checks this, and that check is also
  // what keeps message_table[e.id] within the table.
  MessageId id;
  // Indexed by the same language number as message_table's text and language_names. The test
  // compares each whole string against the stored text after conversion from code page 850, so
  // every accent, trailing blank and "\r" here must match.
  const char* text[language_count];  // UTF-8: English, German, French
};

// clang-format off
const Expected expected_texts[] = {
    {MSG_STATUS_DONE,
     {"Installation complete",
      "Installation abgeschlossen",
      "Installation terminée"}},
    {MSG_ABORTED,
     {"Installation aborted - VOK wasn't installed successfully!",
      "Installation abgebrochen - VOK konnte nicht vollständig installiert werden!",
      "Installation abandonnée - l'installation de VOK n'a pas réussi!"}},
    {MSG_INSTALL_ERROR,
     {"An error occurred during install - installation aborted!",
      "Während der Installation ist ein Fehler aufgetreten - die Installation wird abgebrochen!",
      "Une erreur s'est produite lors de l'installation - installation abandonnée!"}},
    {MSG_NO_ARCHIVE,
     {"Sorry, no files to install!",
      "Sorry, no files to install!",
      "Sorry, no files to install!"}},
    {MSG_NEEDS_NT4,
     {"Sorry, this program requires Windows NT 4.00 or higher - installation aborted!",
      "Dieses Programm benötigt mindestens Windows NT 4.00 - Installation wird abgebrochen!",
      "Désolé, ce programme exige Windows NT 4.00 ou une version ultérieure - installation abandonnée!"}},
    {MSG_ALL_DONE,
     {"All files processed - installation complete (VOK was added to your start menu)",
      "Installation erfolgreich beendet (VOK-Eintrag wurde im Startmenü erzeugt)",
      "Tous les fichiers ont été traités - installation terminée (VOK a été ajouté au menu démarrage)"}},
    {MSG_EMPTY_DESTINATION,
     {"Destination path is empty",
      "Der Ziel-Pfad ist leer",
      "Le chemin destination est vide"}},
    {MSG_EMPTY_LOG_PATH,
     {"Logfile path is empty",
      "Der Logdatei-Pfad ist leer",
      "Le chemin de fichier journal est vide"}},
    {MSG_EMPTY_OPTIONS_PATH,
     {"Option path is empty",
      "Der Optionen-Pfad ist leer",
      "Le chemin d'options est vide"}},
    {MSG_EMPTY_SCRIPT_PATH,
     {"Script path is empty",
      "Der Script-Pfad ist leer",
      "Le chemin de script est vide"}},
    {MSG_EMPTY_UPLOAD_PATH,
     {"Upload path is empty",
      "Der Upload-Pfad ist leer",
      "Le chemin d'envoi de fichiers est vide"}},
    {MSG_EMPTY_DOWNLOAD_PATH,
     {"Download path is empty",
      "Der Download-Pfad ist leer",
      "Le chemin de réception de fichiers est vide"}},
    {TITLE_INFORMATION,
     {"Information",
      "Information",
      "Information"}},
    {TITLE_ERROR,
     {"Error",
      "Fehler",
      "Erreur"}},
    {MSG_BETA_UPGRADE,
     {"You are about to upgrade from a beta-version.  This is *NOT* recommended.\r\rDo you REALLY want to proceed?",
      "Es ist *NICHT* empfehlenswert, Daten aus einer bestehenden Beta-Version zu übernehmen.\r\rWollen Sie WIRKLICH fortfahren?",
      "Vous allez faire une mise à jour avec une version bêta. Ceci est *DECONSEILLE*.\r\rVoulez-vous VRAIMENT continuer? "}},
    {MSG_BETA_OVERWRITE,
     {"You are about to overwrite an existing version with a beta.  This is *NOT* recommended.\r\rDo you REALLY want to proceed?",
      "Es ist *NICHT* empfehlenswert, eine Beta-Version über eine bestehende Version zu installieren.\r\rWollen Sie WIRKLICH fortfahren?",
      "Vous allez écraser une version existante avec une version bêta. Ceci est *DECONSEILLE*.\r\rVoulez-vous VRAIMENT continuer?"}},
    {MSG_OVERWRITE_FILE,
     {"Overwrite %s with VOK's installation defaults?",
      "Datei %s mit Standardeinstellungen überschreiben?",
      "Ecraser %s avec les paramètres d'installation par défaut de VOK?"}},
    {MSG_OVERWRITE_OPTIONS,
     {"Overwrite existing option files with VOK's installation defaults (all VOK settings will be lost)?",
      "Bestehende Options-Dateien mit Standardeinstellungen überschreiben (alle bisherigen VOK-Einstellungen werden gelöscht)?",
      "Ecraser les fichiers d'options existants avec les options d'installation par défaut de VOK?"}},
    {MSG_BACKUPS_MADE,
     {"All intentionally overwritten files were backed up in the same directory!",
      "Von allen absichtlich überschriebenen Dateien wurden Sicherheitskopien im entsprechenden Verzeichnis angelegt",
      "Tous les fichiers écrasés intentionnellement ont été sauvegardés dans le même répertoire!"}},
    {MSG_READ_DOCS,
     {"Do you want to read VOK's DOC-files (TROUBLE.DOC, FIRST.DOC, etc.) now?",
      "Informationsdateien (TROUBLE.DOC, FIRST.DOC, etc.) jetzt anzeigen?",
      "Voulez-vous lire maintenant les fichiers DOC de VOK (TROUBLE.DOC, FIRST.DOC, etc.)?"}},
    {MSG_STATUS_CLEANUP,
     {"Searching and deleting old files",
      "Suchen und Löschen nicht mehr benötigter Dateien",
      "Recherche et suppression des anciens fichiers"}},
    {MSG_STATUS_PATHS,
     {"Updating path information",
      "Aktualisieren der Pfadinformationen",
      "Mise à jour des informations de chemin"}},
    {MSG_STATUS_FOLDER,
     {"Creating VOK folder",
      "VOK-Ordner wird erstellt",
      "Création du dossier VOK"}},
    {TEXT_ORDER_FROM,
     {"Order from ",
      "Bestellen bei ",
      "Commande de la part de "}},
    {TEXT_FOLDER_NAME,
     {"VOK for Windows%s",
      "VOK für Windows%s",
      "VOK sous Windows%s"}},
    {MSG_FILES_KEPT,
     {"These files were left unchanged, because no backup of them could be made:",
      "Diese Dateien wurden nicht ersetzt, weil keine Sicherheitskopie angelegt werden konnte:",
      "Ces fichiers n'ont pas été remplacés, car aucune copie de sauvegarde n'a pu être faite :"}},
    {MSG_BACKUP_COPY_FAILED,
     {"%s: the backup %s could not be written (%s)",
      "%s: die Sicherheitskopie %s konnte nicht geschrieben werden (%s)",
      "%s : la copie de sauvegarde %s n'a pas pu être écrite (%s)"}},
    {MSG_BACKUP_COPY_DIFFERS,
     {"%s: the backup %s does not hold the file's bytes",
      "%s: die Sicherheitskopie %s stimmt nicht mit der Datei überein",
      "%s : la copie de sauvegarde %s ne correspond pas au fichier"}},
    {MSG_BACKUP_NAMES_TAKEN,
     {"%s: the backup names up to %s all hold earlier backups",
      "%s: alle Namen für Sicherheitskopien bis %s sind mit früheren Kopien belegt",
      "%s : tous les noms de sauvegarde jusqu'à %s contiennent déjà des copies antérieures"}},
    {MSG_BACKUP_NAME_TOO_LONG,
     {"%s: the backup's name would be too long",
      "%s: der Name der Sicherheitskopie wäre zu lang",
      "%s : le nom de la copie de sauvegarde serait trop long"}},
    {MSG_NO_SPACE,
     {"Not enough space on %s: the installation needs %s, %s are free.",
      "Nicht genug Platz auf %s: die Installation benötigt %s, %s sind frei.",
      "Pas assez de place sur %s : l'installation nécessite %s, %s sont libres."}},
    {MSG_PATH_NOT_ANSI,
     {"The path contains characters that this system's code page lacks - VOK cannot be installed there. Please choose a path without them!",
      "Der Pfad enthält Zeichen, die der Codepage dieses Systems fehlen - VOK kann dort nicht installiert werden. Bitte wählen Sie einen Pfad ohne diese Zeichen!",
      "Le chemin contient des caractères absents de la page de code de ce système - VOK ne peut pas y être installé. Veuillez choisir un chemin sans ces caractères!"}},
    {MSG_PATH_NOT_ABSOLUTE,
     {"%s is not a complete path - please give a drive and directory (C:\\VOK) or a network share (\\\\server\\share\\VOK)!",
      "%s ist kein vollständiger Pfad - bitte geben Sie Laufwerk und Verzeichnis (C:\\VOK) oder eine Netzwerkfreigabe (\\\\Server\\Freigabe\\VOK) an!",
      "%s n'est pas un chemin complet - veuillez indiquer un lecteur et un répertoire (C:\\VOK) ou un partage réseau (\\\\serveur\\partage\\VOK)!"}},
    {MSG_PATH_TOO_LONG,
     {"%s would be installed as %s, a path longer than 259 characters - please choose a shorter destination or data folder!",
      "%s würde als %s installiert, ein Pfad mit mehr als 259 Zeichen - bitte wählen Sie ein kürzeres Ziel- oder Datenverzeichnis!",
      "%s serait installé sous %s, un chemin de plus de 259 caractères - veuillez choisir une destination ou un dossier de données plus court!"}},
    {MSG_UNINSTALL_CONFIRM,
     {"Remove VOK from %s and from the start menu?\r\rFiles you have changed or made yourself are kept.",
      "VOK aus %s und aus dem Startmenü entfernen?\r\rDateien, die Sie geändert oder selbst angelegt haben, bleiben erhalten.",
      "Supprimer VOK de %s et du menu démarrage ?\r\rLes fichiers que vous avez modifiés ou créés vous-même sont conservés."}},
    {MSG_UNINSTALL_RESTORE,
     {"The installation replaced option files and kept backups of them (STANDARD.0PA ...).\r\rPut the earlier option files back?",
      "Die Installation hat Options-Dateien ersetzt und Sicherheitskopien davon angelegt (STANDARD.0PA ...).\r\rDie früheren Options-Dateien wiederherstellen?",
      "L'installation a remplacé des fichiers d'options et en a gardé des copies de sauvegarde (STANDARD.0PA ...).\r\rRemettre en place les anciens fichiers d'options ?"}},
    {MSG_UNINSTALL_DONE,
     {"VOK was removed.",
      "VOK wurde entfernt.",
      "VOK a été supprimé."}},
    {MSG_UNINSTALL_LEFT,
     {"VOK was removed. These files and folders were left:",
      "VOK wurde entfernt. Diese Dateien und Ordner sind geblieben:",
      "VOK a été supprimé. Ces fichiers et dossiers ont été conservés :"}},
    {MSG_LEFT_CHANGED,
     {"%s: changed since the installation",
      "%s: seit der Installation geändert",
      "%s : modifié depuis l'installation"}},
    {MSG_LEFT_THERE_BEFORE,
     {"%s: there before the installation",
      "%s: schon vor der Installation vorhanden",
      "%s : déjà présent avant l'installation"}},
    {MSG_LEFT_USERS_COPY,
     {"%s: a copy of your own file",
      "%s: eine Kopie Ihrer eigenen Datei",
      "%s : une copie de votre propre fichier"}},
    {MSG_LEFT_BACKUP,
     {"%s: a backup of your earlier file",
      "%s: Sicherheitskopie Ihrer früheren Datei",
      "%s : copie de sauvegarde de votre ancien fichier"}},
    {MSG_LEFT_UNVERIFIABLE,
     {"%s: cannot be checked",
      "%s: kann nicht geprüft werden",
      "%s : ne peut pas être vérifié"}},
    {MSG_LEFT_NOT_INSTALLED,
     {"%s: not installed by VOK Setup",
      "%s: nicht von VOK Setup installiert",
      "%s : non installé par VOK Setup"}},
    {MSG_LEFT_CANNOT_REMOVE,
     {"%s: cannot be removed (%s)",
      "%s: kann nicht entfernt werden (%s)",
      "%s : ne peut pas être supprimé (%s)"}},
    {MSG_LEFT_CANNOT_RESTORE,
     {"%s: cannot be put back from its backup (%s)",
      "%s: kann nicht aus der Sicherheitskopie wiederhergestellt werden (%s)",
      "%s : ne peut pas être restauré depuis sa copie de sauvegarde (%s)"}},
    {MSG_LEFT_MORE,
     {"... and %u more (see the log)",
      "... und %u weitere (siehe Protokoll)",
      "... et %u autres (voir le journal)"}},
    {MSG_UNINSTALL_NO_RECORD,
     {"VOK cannot be removed: the record of its installation cannot be used - nothing was removed.",
      "VOK kann nicht entfernt werden: die Aufzeichnung der Installation ist nicht verwendbar - nichts wurde entfernt.",
      "VOK ne peut pas être supprimé : l'enregistrement de son installation est inutilisable - rien n'a été supprimé."}},
    {MSG_UNINSTALL_INCOMPLETE,
     {"VOK could not be removed completely. These files and folders were left:",
      "VOK konnte nicht vollständig entfernt werden. Diese Dateien und Ordner sind geblieben:",
      "VOK n'a pas pu être supprimé entièrement. Ces fichiers et dossiers ont été conservés :"}},
    {MSG_PATH_NOT_IN_SETTINGS,
     {"%s cannot be written into VOK's settings file: this system's code page lacks some of its characters. Please choose a folder below the destination path, or a path without them!",
      "%s kann nicht in die Einstellungsdatei von VOK geschrieben werden: der Codepage dieses Systems fehlen einige seiner Zeichen. Bitte wählen Sie ein Verzeichnis unterhalb des Zielpfads oder einen Pfad ohne diese Zeichen!",
      "%s ne peut pas être écrit dans le fichier de paramètres de VOK : la page de code de ce système ne contient pas certains de ses caractères. Veuillez choisir un dossier sous le chemin de destination, ou un chemin sans ces caractères!"}},
};
// clang-format on

const char* const language_names[language_count] = {"English", "German", "French"};

// Checks the catalogue in three layers. The row count must equal message_count, each row's id must
// equal its position, and every language's stored text, converted from code page 850 to UTF-8,
// must equal the expected string. For example, the French MSG_BETA_UPGRADE row ends in "? ", so
// dropping its final blank fails this test.
TEST(MessageCatalogue, EveryTextMatchesInEveryLanguage) {
  // ASSERT ends the test here if a row is missing or extra. The loop below then never meets an id
  // without an expected row.
  ASSERT_EQ(std::size(expected_texts), static_cast<std::size_t>(message_count));
  // Walks the rows in order, so the first misplaced row is the one reported.
  for (std::size_t row = 0; row < std::size(expected_texts); ++row) {
    const Expected& e = expected_texts[row];
    // Stops at the first misplaced row, because every later row would be reported as wrong too.
    // Since row stays below message_count, passing this check also keeps e.id in range for the
    // message_table lookup below.
    ASSERT_EQ(static_cast<std::size_t>(e.id), row) << "entries out of order";
    // Covers all language_count languages of a row before moving on, so one broken message reports
    // every language it breaks.
    for (int language = 0; language < language_count; ++language) {
      // The raw bytes as stored, in code page 850, before any conversion.
      const char* stored = message_table[e.id].text[language];
      // ASSERT ends the test on a missing text, so the conversion below is only ever given a
      // non-null pointer.
      ASSERT_NE(stored, nullptr);
      // EXPECT rather than ASSERT, so a single run lists every mismatching text. The message names
      // the row number and the language to find it in the table above.
      EXPECT_EQ(cp850_to_utf8(stored), e.text[language])
          << "entry " << row << ", " << language_names[language];
    }
  }
}

// MSG_NO_ARCHIVE is the one message whose text is identical in all three languages. The test
// compares the stored bytes directly, without conversion, which works because the text is plain
// ASCII and code page 850 keeps ASCII unchanged.
TEST(MessageCatalogue, NoArchiveMessageIsEnglishEverywhere) {
  // The same check for every language index, including any added later, since the bound is
  // language_count.
  for (int language = 0; language < language_count; ++language) {
    // STREQ compares the characters, not the pointers. Three entries sharing one string, or
    // holding three copies of it, both pass.
    EXPECT_STREQ(message_table[MSG_NO_ARCHIVE].text[language], "Sorry, no files to install!");
  }
}

// Checks that conversion from code page 850 to UTF-16 and back loses and merges nothing.
TEST(CodePage850, RoundTripsEveryByte) {
  // Holds one copy of every nonzero byte value, 255 bytes in all.
  std::string all;
  // Starts at 1, so the zero byte is not part of the round trip.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  // If two bytes mapped to the same UTF-16 character, or any byte came back changed, the
  // whole-string comparison here would fail.
  EXPECT_EQ(utf16_to_cp850(cp850_to_utf16(all)), all);
  // The expected result is a single "?". A character with no byte in the code page takes exactly
  // one byte in the output, instead of being dropped or failing the conversion.
  EXPECT_EQ(utf16_to_cp850(u"\u20ac"), "?");  // the euro sign has no byte in 850
}

}  // namespace
