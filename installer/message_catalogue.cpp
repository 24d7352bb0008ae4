// The message catalogue: the design's 25 entries and the installer's later ones, English, German, French, in
// code page 850 (octal escapes for the bytes above 127; \r is a line break in a message box). Blanks at the
// end of a text belong to it.
// The message catalogue: 28 entries, English, German, French, in code page
// 850 (octal escapes for the bytes above 127; \r is a line break in a
// message box). Blanks at the end of a text belong to it.
#include "installer/message_catalogue.h"

#include "installer/private_messages.h"
#include "installer/setup_state.h"

// clang-format off
const std::array<CatalogueEntry, message_count> message_table = {{
    /* MSG_STATUS_DONE */ {{"Installation complete",
                            "Installation abgeschlossen",
                            "Installation termin\202e"}},
    /* MSG_ABORTED */ {{"Installation aborted - VOK wasn't installed successfully!",
                        "Installation abgebrochen - VOK konnte nicht vollst\204ndig installiert werden!",
                        "Installation abandonn\202e - l'installation de VOK n'a pas r\202ussi!"}},
    /* MSG_INSTALL_ERROR */ {{"An error occurred during install - installation aborted!",
                              "W\204hrend der Installation ist ein Fehler aufgetreten - die Installation wird abgebrochen!",
                              "Une erreur s'est produite lors de l'installation - installation abandonn\202e!"}},
    /* MSG_NO_ARCHIVE */ {{"Sorry, no files to install!",
                           "Sorry, no files to install!",
                           "Sorry, no files to install!"}},
    /* MSG_NEEDS_NT4 */ {{"Sorry, this program requires Windows NT 4.00 or higher - installation aborted!",
                          "Dieses Programm ben\224tigt mindestens Windows NT 4.00 - Installation wird abgebrochen!",
                          "D\202sol\202, ce programme exige Windows NT 4.00 ou une version ult\202rieure - installation abandonn\202e!"}},
    /* MSG_ALL_DONE */ {{"All files processed - installation complete (VOK was added to your start menu)",
                         "Installation erfolgreich beendet (VOK-Eintrag wurde im Startmen\201 erzeugt)",
                         "Tous les fichiers ont \202t\202 trait\202s - installation termin\202e (VOK a \202t\202 ajout\202 au menu d\202marrage)"}},
    /* MSG_EMPTY_DESTINATION */ {{"Destination path is empty",
                                  "Der Ziel-Pfad ist leer",
                                  "Le chemin destination est vide"}},
    /* MSG_EMPTY_LOG_PATH */ {{"Logfile path is empty",
                               "Der Logdatei-Pfad ist leer",
                               "Le chemin de fichier journal est vide"}},
    /* MSG_EMPTY_OPTIONS_PATH */ {{"Option path is empty",
                                   "Der Optionen-Pfad ist leer",
                                   "Le chemin d'options est vide"}},
    /* MSG_EMPTY_SCRIPT_PATH */ {{"Script path is empty",
                                  "Der Script-Pfad ist leer",
                                  "Le chemin de script est vide"}},
    /* MSG_EMPTY_UPLOAD_PATH */ {{"Upload path is empty",
                                  "Der Upload-Pfad ist leer",
                                  "Le chemin d'envoi de fichiers est vide"}},
    /* MSG_EMPTY_DOWNLOAD_PATH */ {{"Download path is empty",
                                    "Der Download-Pfad ist leer",
                                    "Le chemin de r\202ception de fichiers est vide"}},
    /* TITLE_INFORMATION */ {{"Information",
                              "Information",
                              "Information"}},
    /* TITLE_ERROR */ {{"Error",
                        "Fehler",
                        "Erreur"}},
    /* MSG_BETA_UPGRADE */ {{"You are about to upgrade from a beta-version.  This is *NOT* recommended.\r\rDo you REALLY want to proceed?",
                             "Es ist *NICHT* empfehlenswert, Daten aus einer bestehenden Beta-Version zu \201bernehmen.\r\rWollen Sie WIRKLICH fortfahren?",
                             "Vous allez faire une mise \205 jour avec une version b\210ta. Ceci est *DECONSEILLE*.\r\rVoulez-vous VRAIMENT continuer? "}},
    /* MSG_BETA_OVERWRITE */ {{"You are about to overwrite an existing version with a beta.  This is *NOT* recommended.\r\rDo you REALLY want to proceed?",
                               "Es ist *NICHT* empfehlenswert, eine Beta-Version \201ber eine bestehende Version zu installieren.\r\rWollen Sie WIRKLICH fortfahren?",
                               "Vous allez \202craser une version existante avec une version b\210ta. Ceci est *DECONSEILLE*.\r\rVoulez-vous VRAIMENT continuer?"}},
    /* MSG_OVERWRITE_FILE */ {{"Overwrite %s with VOK's installation defaults?",
                               "Datei %s mit Standardeinstellungen \201berschreiben?",
                               "Ecraser %s avec les param\212tres d'installation par d\202faut de VOK?"}},
    /* MSG_OVERWRITE_OPTIONS */ {{"Overwrite existing option files with VOK's installation defaults (all VOK settings will be lost)?",
                                  "Bestehende Options-Dateien mit Standardeinstellungen \201berschreiben (alle bisherigen VOK-Einstellungen werden gel\224scht)?",
                                  "Ecraser les fichiers d'options existants avec les options d'installation par d\202faut de VOK?"}},
    /* MSG_BACKUPS_MADE */ {{"All intentionally overwritten files were backed up in the same directory!",
                             "Von allen absichtlich \201berschriebenen Dateien wurden Sicherheitskopien im entsprechenden Verzeichnis angelegt",
                             "Tous les fichiers \202cras\202s intentionnellement ont \202t\202 sauvegard\202s dans le m\210me r\202pertoire!"}},
    /* MSG_READ_DOCS */ {{"Do you want to read VOK's DOC-files (TROUBLE.DOC, FIRST.DOC, etc.) now?",
                          "Informationsdateien (TROUBLE.DOC, FIRST.DOC, etc.) jetzt anzeigen?",
                          "Voulez-vous lire maintenant les fichiers DOC de VOK (TROUBLE.DOC, FIRST.DOC, etc.)?"}},
    /* MSG_STATUS_CLEANUP */ {{"Searching and deleting old files",
                               "Suchen und L\224schen nicht mehr ben\224tigter Dateien",
                               "Recherche et suppression des anciens fichiers"}},
    /* MSG_STATUS_PATHS */ {{"Updating path information",
                             "Aktualisieren der Pfadinformationen",
                             "Mise \205 jour des informations de chemin"}},
    /* MSG_STATUS_FOLDER */ {{"Creating VOK folder",
                              "VOK-Ordner wird erstellt",
                              "Cr\202ation du dossier VOK"}},
    /* TEXT_ORDER_FROM */ {{"Order from ",
                            "Bestellen bei ",
                            "Commande de la part de "}},
    /* TEXT_FOLDER_NAME */ {{"VOK for Windows%s",
                             "VOK f\201r Windows%s",
                             "VOK sous Windows%s"}},
    /* MSG_FILES_KEPT */ {{"These files were left unchanged, because no backup of them could be made:",
                           "Diese Dateien wurden nicht ersetzt, weil keine Sicherheitskopie angelegt werden konnte:",
                           "Ces fichiers n'ont pas \202t\202 remplac\202s, car aucune copie de sauvegarde n'a pu \210tre faite :"}},
    /* MSG_BACKUP_COPY_FAILED */ {{"%s: the backup %s could not be written (%s)",
                                   "%s: die Sicherheitskopie %s konnte nicht geschrieben werden (%s)",
                                   "%s : la copie de sauvegarde %s n'a pas pu \210tre \202crite (%s)"}},
    /* MSG_BACKUP_COPY_DIFFERS */ {{"%s: the backup %s does not hold the file's bytes",
                                    "%s: die Sicherheitskopie %s stimmt nicht mit der Datei \201berein",
                                    "%s : la copie de sauvegarde %s ne correspond pas au fichier"}},
    /* MSG_BACKUP_NAMES_TAKEN */ {{"%s: the backup names up to %s all hold earlier backups",
                                   "%s: alle Namen f\201r Sicherheitskopien bis %s sind mit fr\201heren Kopien belegt",
                                   "%s : tous les noms de sauvegarde jusqu'\205 %s contiennent d\202j\205 des copies ant\202rieures"}},
    /* MSG_BACKUP_NAME_TOO_LONG */ {{"%s: the backup's name would be too long",
                                     "%s: der Name der Sicherheitskopie w\204re zu lang",
                                     "%s : le nom de la copie de sauvegarde serait trop long"}},
    /* MSG_NO_SPACE */ {{"Not enough space on %s: the installation needs %s, %s are free.",
                         "Nicht genug Platz auf %s: die Installation ben\224tigt %s, %s sind frei.",
                         "Pas assez de place sur %s : l'installation n\202cessite %s, %s sont libres."}},
    /* MSG_PATH_NOT_ANSI */ {{"The path contains characters that this system's code page lacks - VOK cannot be installed there. Please choose a path without them!",
                              "Der Pfad enth\204lt Zeichen, die der Codepage dieses Systems fehlen - VOK kann dort nicht installiert werden. Bitte w\204hlen Sie einen Pfad ohne diese Zeichen!",
                              "Le chemin contient des caract\212res absents de la page de code de ce syst\212me - VOK ne peut pas y \210tre install\202. Veuillez choisir un chemin sans ces caract\212res!"}},
    /* MSG_PATH_NOT_ABSOLUTE */ {{"%s is not a complete path - please give a drive and directory (C:\\VOK) or a network share (\\\\server\\share\\VOK)!",
                                  "%s ist kein vollst\204ndiger Pfad - bitte geben Sie Laufwerk und Verzeichnis (C:\\VOK) oder eine Netzwerkfreigabe (\\\\Server\\Freigabe\\VOK) an!",
                                  "%s n'est pas un chemin complet - veuillez indiquer un lecteur et un r\202pertoire (C:\\VOK) ou un partage r\202seau (\\\\serveur\\partage\\VOK)!"}},
    /* MSG_PATH_TOO_LONG */ {{"%s would be installed as %s, a path longer than 259 characters - please choose a shorter destination or data folder!",
                              "%s w\201rde als %s installiert, ein Pfad mit mehr als 259 Zeichen - bitte w\204hlen Sie ein k\201rzeres Ziel- oder Datenverzeichnis!",
                              "%s serait install\202 sous %s, un chemin de plus de 259 caract\212res - veuillez choisir une destination ou un dossier de donn\202es plus court!"}},
    /* MSG_UNINSTALL_CONFIRM */ {{"Remove VOK from %s and from the start menu?\r\rFiles you have changed or made yourself are kept.",
                                  "VOK aus %s und aus dem Startmen\201 entfernen?\r\rDateien, die Sie ge\204ndert oder selbst angelegt haben, bleiben erhalten.",
                                  "Supprimer VOK de %s et du menu d\202marrage ?\r\rLes fichiers que vous avez modifi\202s ou cr\202\202s vous-m\210me sont conserv\202s."}},
    /* MSG_UNINSTALL_RESTORE */ {{"The installation replaced option files and kept backups of them (STANDARD.0PA ...).\r\rPut the earlier option files back?",
                                  "Die Installation hat Options-Dateien ersetzt und Sicherheitskopien davon angelegt (STANDARD.0PA ...).\r\rDie fr\201heren Options-Dateien wiederherstellen?",
                                  "L'installation a remplac\202 des fichiers d'options et en a gard\202 des copies de sauvegarde (STANDARD.0PA ...).\r\rRemettre en place les anciens fichiers d'options ?"}},
    /* MSG_UNINSTALL_DONE */ {{"VOK was removed.",
                               "VOK wurde entfernt.",
                               "VOK a \202t\202 supprim\202."}},
    /* MSG_UNINSTALL_LEFT */ {{"VOK was removed. These files and folders were left:",
                               "VOK wurde entfernt. Diese Dateien und Ordner sind geblieben:",
                               "VOK a \202t\202 supprim\202. Ces fichiers et dossiers ont \202t\202 conserv\202s :"}},
    /* MSG_LEFT_CHANGED */ {{"%s: changed since the installation",
                             "%s: seit der Installation ge\204ndert",
                             "%s : modifi\202 depuis l'installation"}},
    /* MSG_LEFT_THERE_BEFORE */ {{"%s: there before the installation",
                                  "%s: schon vor der Installation vorhanden",
                                  "%s : d\202j\205 pr\202sent avant l'installation"}},
    /* MSG_LEFT_USERS_COPY */ {{"%s: a copy of your own file",
                                "%s: eine Kopie Ihrer eigenen Datei",
                                "%s : une copie de votre propre fichier"}},
    /* MSG_LEFT_BACKUP */ {{"%s: a backup of your earlier file",
                            "%s: Sicherheitskopie Ihrer fr\201heren Datei",
                            "%s : copie de sauvegarde de votre ancien fichier"}},
    /* MSG_LEFT_UNVERIFIABLE */ {{"%s: cannot be checked",
                                  "%s: kann nicht gepr\201ft werden",
                                  "%s : ne peut pas \210tre v\202rifi\202"}},
    /* MSG_LEFT_NOT_INSTALLED */ {{"%s: not installed by VOK Setup",
                                   "%s: nicht von VOK Setup installiert",
                                   "%s : non install\202 par VOK Setup"}},
    /* MSG_LEFT_CANNOT_REMOVE */ {{"%s: cannot be removed (%s)",
                                   "%s: kann nicht entfernt werden (%s)",
                                   "%s : ne peut pas \210tre supprim\202 (%s)"}},
    /* MSG_LEFT_CANNOT_RESTORE */ {{"%s: cannot be put back from its backup (%s)",
                                    "%s: kann nicht aus der Sicherheitskopie wiederhergestellt werden (%s)",
                                    "%s : ne peut pas \210tre restaur\202 depuis sa copie de sauvegarde (%s)"}},
    /* MSG_LEFT_MORE */ {{"... and %u more (see the log)",
                          "... und %u weitere (siehe Protokoll)",
                          "... et %u autres (voir le journal)"}},
    /* MSG_UNINSTALL_NO_RECORD */ {{"VOK cannot be removed: the record of its installation cannot be used - nothing was removed.",
                                    "VOK kann nicht entfernt werden: die Aufzeichnung der Installation ist nicht verwendbar - nichts wurde entfernt.",
                                    "VOK ne peut pas \210tre supprim\202 : l'enregistrement de son installation est inutilisable - rien n'a \202t\202 supprim\202."}},
    /* MSG_UNINSTALL_INCOMPLETE */ {{"VOK could not be removed completely. These files and folders were left:",
                                     "VOK konnte nicht vollst\204ndig entfernt werden. Diese Dateien und Ordner sind geblieben:",
                                     "VOK n'a pas pu \210tre supprim\202 enti\212rement. Ces fichiers et dossiers ont \202t\202 conserv\202s :"}},
    /* MSG_PATH_NOT_IN_SETTINGS */ {{"%s cannot be written into VOK's settings file: this system's code page lacks some of its characters. Please choose a folder below the destination path, or a path without them!",
                                     "%s kann nicht in die Einstellungsdatei von VOK geschrieben werden: der Codepage dieses Systems fehlen einige seiner Zeichen. Bitte w\204hlen Sie ein Verzeichnis unterhalb des Zielpfads oder einen Pfad ohne diese Zeichen!",
                                     "%s ne peut pas \210tre \202crit dans le fichier de param\212tres de VOK : la page de code de ce syst\212me ne contient pas certains de ses caract\212res. Veuillez choisir un dossier sous le chemin de destination, ou un chemin sans ces caract\212res!"}},
}};
// clang-format on

const char* message_text(MessageId id) {
  // Picks the text by `id` (a row of `message_table`) and then by `Language` (a column, in the
  // table's order: English, German, French). `id` must be below `message_count`. The pointer
  // refers to the static table, so it stays valid for the whole run and must not be freed. Its
  // bytes are code page 850 and may end in blanks that belong to the text.
  return message_table[id].text[Language];
}

// A box owned by a window of another thread is made on that window's thread.
int message_box(OsWindow owner, const char* title, const char* text, unsigned style) {
  // With no owner, or with an owner whose window belongs to the calling thread, the box is made
  // right here. Otherwise the box would be owned by a window of another thread, so the request is
  // handed to that window's thread. For the main dialog, `main_dialog_procedure` handles
  // UM_MESSAGE_BOX by first showing pending reports and then calling `os_MessageBox` there.
  if (owner == 0 || os_IsOwnThread(owner) != 0) return os_MessageBox(owner, title, text, style);
  // The answer starts as OS_MBID_NONE, so a receiver that never handles UM_MESSAGE_BOX leaves the
  // caller with OS_MBID_NONE rather than an undefined value.
  MessageBoxRequest request{title, text, style, OS_MBID_NONE};
  // The request's address travels in the second parameter, which the dialog procedure casts back
  // to `MessageBoxRequest*`. The request lives on this thread's stack, so this relies on the send
  // returning only after the receiving thread has written `answer`.
  os_SendMsg(owner, UM_MESSAGE_BOX, 0, reinterpret_cast<std::intptr_t>(&request));
  // The receiver's `os_MessageBox` result, or OS_MBID_NONE when nothing answered.
  return request.answer;
}

// Owned by `main_dialog`, so a call from the worker thread is carried to the dialog's thread by
// `message_box`. When `main_dialog` is null, the box is made without an owner on the calling
// thread.
void show_info(const char* text) {
  // The style carries only the information icon, so the box's own default buttons apply and the
  // answer is ignored.
  message_box(main_dialog, message_text(TITLE_INFORMATION), text, OS_MB_INFORMATION);
}

// Like `show_info`, but under the error title and with the error icon. `install` uses it when the
// worker thread could not be created.
void show_error(const char* text) {
  message_box(main_dialog, message_text(TITLE_ERROR), text, OS_MB_ERROR);
}

// Returns 1 only when the answer is Yes. No, an unanswered request (OS_MBID_NONE) or any other
// result gives 0. For example, a request sent to a window that ignores UM_MESSAGE_BOX counts as
// No.
int ask_yes_no(OsWindow owner, const char* title, const char* text, unsigned style) {
  // OS_MB_YESNO is added, not or-ed, so `style` must not already hold button bits; passing
  // OS_MB_YESNO again would change the sum into a different style.
  return message_box(owner, title, text, style + OS_MB_YESNO) == OS_MBID_YES ? 1 : 0;
}
