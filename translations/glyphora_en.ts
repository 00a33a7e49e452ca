<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="fr_FR">
<context>
    <name>ActivationManager</name>
    <message numerus="yes">
        <source>%1 (%n fichiers)</source>
        <translation>
            <numerusform>%1 (%n file)</numerusform>
            <numerusform>%1 (%n files)</numerusform>
        </translation>
    </message>
    <message>
        <source>La liste des polices activées n&apos;a pas pu être enregistrée dans « %1 » : %2. Le fichier garde la liste précédente ; les polices restent actives ou inactives comme affiché, au prochain démarrage aussi.</source>
        <translation>The list of activated fonts could not be saved to “%1”: %2. The file keeps the previous list; the fonts stay active or inactive as shown, at the next start too.</translation>
    </message>
    <message>
        <source>La liste des polices activées n&apos;est peut-être pas enregistrée dans « %1 » : %2.</source>
        <translation>The list of activated fonts may not be saved to “%1”: %2.</translation>
    </message>
</context>
<context>
    <name>ActivationSection</name>
    <message>
        <source>Glisser la police sur une app l&apos;active automatiquement.</source>
        <translation>Dragging the font onto an app activates it automatically.</translation>
    </message>
</context>
<context>
    <name>ActivationToggle</name>
    <message>
        <source>Active</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Partielle</source>
        <translation>Partial</translation>
    </message>
    <message>
        <source>Inactive</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Activée</source>
        <translation>Activated</translation>
    </message>
    <message>
        <source>Active pour toutes les apps. Cliquez pour la désactiver (le fichier reste en place).</source>
        <translation>Active in all apps. Click to deactivate it (the file stays where it is).</translation>
    </message>
    <message>
        <source>Désactivée</source>
        <translation>Deactivated</translation>
    </message>
    <message>
        <source>Visible dans Glyphora seulement. Cliquez pour l&apos;activer dans toutes les apps.</source>
        <translation>Visible in Glyphora only. Click to activate it in all apps.</translation>
    </message>
</context>
<context>
    <name>AdobeFamilyCard</name>
    <message>
        <source>Active</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Non active</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Ouvrir la page Adobe Fonts</source>
        <translation>Open the Adobe Fonts page</translation>
    </message>
    <message>
        <source>Voir dans Glyphora</source>
        <translation>Show in Glyphora</translation>
    </message>
    <message numerus="yes">
        <source>%n polices</source>
        <translation>
            <numerusform>%n font</numerusform>
            <numerusform>%n fonts</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AdobeFamilyRow</name>
    <message>
        <source>Même nom PostScript qu&apos;une autre copie installée : le système utilise cette copie, pas la version Adobe.</source>
        <translation>Same PostScript name as another installed copy: the system uses that copy, not the Adobe version.</translation>
    </message>
    <message>
        <source>Fichiers : %1</source>
        <translation>Files: %1</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Non active</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Voir dans Glyphora</source>
        <translation>Show in Glyphora</translation>
    </message>
    <message>
        <source>Activer sur Adobe Fonts</source>
        <translation>Activate on Adobe Fonts</translation>
    </message>
    <message>
        <source>Ouvre la page de la famille sur Adobe Fonts. Une police que vous y ajoutez apparaît ici quand le dossier de Creative Cloud est copié à nouveau.</source>
        <translation>Opens the family&apos;s page on Adobe Fonts. A font you add there appears here once Creative Cloud&apos;s folder is copied again.</translation>
    </message>
    <message>
        <source>Voir les doublons</source>
        <translation>Show duplicates</translation>
    </message>
    <message>
        <source>Copie locale</source>
        <translation>Local copy</translation>
    </message>
    <message>
        <source>Non active dans Creative Cloud</source>
        <translation>Not active in Creative Cloud</translation>
    </message>
    <message numerus="yes">
        <source>%n polices</source>
        <translation>
            <numerusform>%n font</numerusform>
            <numerusform>%n fonts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n polices actives</source>
        <translation>
            <numerusform>%n active font</numerusform>
            <numerusform>%n active fonts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n polices actives sur %1</source>
        <translation>
            <numerusform>%n of %1 fonts active</numerusform>
            <numerusform>%n of %1 fonts active</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n remplacées par une copie locale</source>
        <translation>
            <numerusform>%n replaced by a local copy</numerusform>
            <numerusform>%n replaced by a local copy</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AdobeFilter</name>
    <message>
        <source>Actives sur cet ordinateur</source>
        <translation>Active on this computer</translation>
    </message>
    <message>
        <source>Non actives</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Toutes</source>
        <translation>All</translation>
    </message>
</context>
<context>
    <name>AdobeFontsLibrary</name>
    <message>
        <source>fichier de plus de 64 Mo</source>
        <translation>file larger than 64 MB</translation>
    </message>
    <message>
        <source>pas un fichier ordinaire</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>La liste de Creative Cloud est illisible (%1). Une mise à jour de Creative Cloud en a peut-être changé le format.</source>
        <translation>The Creative Cloud list cannot be read (%1). A Creative Cloud update may have changed its format.</translation>
    </message>
    <message>
        <source>La liste de Creative Cloud ne contient aucune police reconnue. Son format a peut-être changé.</source>
        <translation>The Creative Cloud list holds no recognised font. Its format may have changed.</translation>
    </message>
    <message>
        <source>Aucune bibliothèque Adobe Fonts trouvée. Creative Cloud ne fonctionne pas sous Linux : copiez le dossier « livetype » d&apos;un ordinateur où il synchronise vos polices, puis indiquez son chemin dans le réglage « adobeFontsFolder » (fichier %1).</source>
        <translation>No Adobe Fonts library found. Creative Cloud does not run on Linux: copy the “livetype” folder from a computer where it syncs your fonts, then give its path in the “adobeFontsFolder” setting (file %1).</translation>
    </message>
    <message>
        <source>La liste de Creative Cloud ne contient aucune police exploitable.</source>
        <translation>The Creative Cloud list holds no usable font.</translation>
    </message>
</context>
<context>
    <name>AdobeFontsState</name>
    <message>
        <source>Lecture de la bibliothèque Creative Cloud impossible : %1</source>
        <translation>Could not read the Creative Cloud library: %1</translation>
    </message>
    <message>
        <source>Lecture de la bibliothèque Creative Cloud…</source>
        <translation>Reading the Creative Cloud library…</translation>
    </message>
</context>
<context>
    <name>AdobeFontsView</name>
    <message>
        <source>Aucune police Adobe Fonts n&apos;est active sur cet ordinateur.</source>
        <translation>No Adobe Fonts font is active on this computer.</translation>
    </message>
    <message>
        <source>Aucune famille ne correspond.</source>
        <translation>No family matches.</translation>
    </message>
    <message>
        <source>Copies locales</source>
        <translation>Local copies</translation>
    </message>
    <message>
        <source>Ces polices sont actives dans Creative Cloud, mais une autre copie porte le même nom PostScript : c&apos;est elle que le système et vos apps utilisent.</source>
        <translation>These fonts are active in Creative Cloud, but another copy has the same PostScript name: that copy is the one the system and your apps use.</translation>
    </message>
    <message>
        <source>Glyphora lit, sans rien y changer, la bibliothèque Adobe Fonts d&apos;un dossier « livetype » copié d&apos;un ordinateur où Creative Cloud synchronise vos polices (réglage « adobeFontsFolder »). Creative Cloud ne fonctionne pas sous Linux : une police activée sur Adobe Fonts apparaît ici quand ce dossier est copié à nouveau.</source>
        <translation>Glyphora reads, without changing anything, the Adobe Fonts library of a “livetype” folder copied from a computer where Creative Cloud syncs your fonts (the “adobeFontsFolder” setting). Creative Cloud does not run on Linux: a font activated on Adobe Fonts appears here once that folder is copied again.</translation>
    </message>
    <message>
        <source>Chercher une nouvelle police sur Adobe Fonts</source>
        <translation>Search Adobe Fonts for a new font</translation>
    </message>
    <message>
        <source>Rechercher sur Adobe Fonts</source>
        <translation>Search on Adobe Fonts</translation>
    </message>
    <message>
        <source>Filtrer la liste</source>
        <translation>Filter the list</translation>
    </message>
    <message>
        <source>Adobe Fonts indisponible</source>
        <translation>Adobe Fonts unavailable</translation>
    </message>
    <message>
        <source>Réessayer</source>
        <translation>Try Again</translation>
    </message>
    <message>
        <source>Aucune famille</source>
        <translation>No families</translation>
    </message>
    <message>
        <source>Pas d&apos;aperçu pour les polices non actives : les conditions d&apos;Adobe réservent leurs fichiers en cache à Creative Cloud, et Glyphora ne les lit pas.</source>
        <translation>No preview for inactive fonts: Adobe&apos;s terms reserve their cached files for Creative Cloud, and Glyphora does not read them.</translation>
    </message>
    <message>
        <source>%1 (%2) · %3</source>
        <translation>%1 (%2) · %3</translation>
    </message>
    <message numerus="yes">
        <source>%n polices actives</source>
        <translation>
            <numerusform>%n active font</numerusform>
            <numerusform>%n active fonts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n familles</source>
        <translation>
            <numerusform>%n family</numerusform>
            <numerusform>%n families</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n polices connues de Creative Cloud</source>
        <translation>
            <numerusform>%n font known to Creative Cloud</numerusform>
            <numerusform>%n fonts known to Creative Cloud</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>· %n remplacées par des copies locales</source>
        <translation>
            <numerusform>· %n replaced by a local copy</numerusform>
            <numerusform>· %n replaced by local copies</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AdvancedFilters</name>
    <message>
        <source>Filtres avancés</source>
        <translation>Advanced Filters</translation>
    </message>
    <message>
        <source>Classement</source>
        <translation>Classification</translation>
    </message>
    <message>
        <source>Italiques</source>
        <translation>Italics</translation>
    </message>
    <message>
        <source>Toutes</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Italiques seules</source>
        <translation>Italics Only</translation>
    </message>
    <message>
        <source>Sans italiques</source>
        <translation>No Italics</translation>
    </message>
    <message>
        <source>Contient les caractères</source>
        <translation>Contains the Characters</translation>
    </message>
    <message>
        <source>ex. : ∂ ß æ ①</source>
        <translation>e.g. ∂ ß æ ①</translation>
    </message>
    <message>
        <source>Ne garde que les polices où chacun de ces caractères existe vraiment.</source>
        <translation>Keeps only the fonts in which each of these characters really exists.</translation>
    </message>
    <message>
        <source>Licences à risque</source>
        <translation>Risky Licences</translation>
    </message>
    <message>
        <source>Intégration interdite (fsType)</source>
        <translation>Embedding forbidden (fsType)</translation>
    </message>
</context>
<context>
    <name>AppLanguage</name>
    <message>
        <source>Celle du système</source>
        <translation>System language</translation>
    </message>
    <message>
        <source>Français</source>
        <translation>Français</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
</context>
<context>
    <name>AppState</name>
    <message>
        <source>Pas assez d&apos;espace pour enregistrer la bibliothèque dans « %1 » : l&apos;index est laissé tel quel, Glyphora montre ce qu&apos;il a pu lire, mais rien ne sera enregistré. Libérez de la place puis relancez Glyphora.</source>
        <translation>Not enough space to save the library in “%1”: the index is left as it is, Glyphora shows what it could read, but nothing will be saved. Free some space, then restart Glyphora.</translation>
    </message>
    <message>
        <source>Les sous-dossiers des dossiers surveillés ne sont pas suivis : %1</source>
        <translation>The subfolders of the watched folders are not being watched: %1</translation>
    </message>
    <message>
        <source>Aucun gestionnaire de fichiers n&apos;a pu afficher « %1 ».</source>
        <translation>No file manager could show “%1”.</translation>
    </message>
    <message>
        <source>Aucun navigateur n&apos;a pu ouvrir %1.</source>
        <translation>No web browser could open %1.</translation>
    </message>
    <message>
        <source>L&apos;index ne pouvait pas être écrit : ses favoris, collections et tags ont été repris dans un nouvel index, et il a été mis de côté sous « %1 ».</source>
        <translation>The index could not be written: its favourites, collections and tags were carried into a new index, and it was set aside as “%1”.</translation>
    </message>
    <message>
        <source>« %1 » ne peut pas être écrit : Glyphora montre ce qu&apos;il a pu lire, mais rien ne sera enregistré.</source>
        <translation>“%1” cannot be written: Glyphora shows what it could read, but nothing will be saved.</translation>
    </message>
    <message>
        <source>Les dossiers surveillés qu&apos;il nommait ne sont plus affichés.</source>
        <translation>The watched folders it named are no longer shown.</translation>
    </message>
    <message>
        <source>Lecture des listes de l&apos;index impossible : %1</source>
        <translation>Could not read the lists of the index: %1</translation>
    </message>
</context>
<context>
    <name>ApplyPanel</name>
    <message>
        <source>Appliquer</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Sélectionnez votre texte dans l&apos;app, puis cliquez. Vous pouvez aussi glisser la police directement sur sa fenêtre.</source>
        <translation>Select your text in the app, then click. You can also drag the font straight onto its window.</translation>
    </message>
    <message>
        <source>Applique à : %1</source>
        <translation>Applies to: %1</translation>
    </message>
    <message>
        <source>%1 n&apos;est pas lancé : ouvrez-le pour appliquer une police.</source>
        <translation>%1 is not running: open it to apply a font.</translation>
    </message>
    <message>
        <source>%1 n&apos;est pas installé sur cet ordinateur.</source>
        <translation>%1 is not installed on this computer.</translation>
    </message>
    <message>
        <source>%1 ne fonctionne pas sous Linux.</source>
        <translation>%1 does not run on Linux.</translation>
    </message>
</context>
<context>
    <name>AppsSettingsTab</name>
    <message>
        <source>Raccourci global d&apos;application</source>
        <translation>Global apply shortcut</translation>
    </message>
    <message>
        <source>Activer les polices manquantes à l&apos;ouverture d&apos;un document</source>
        <translation>Activate missing fonts when a document opens</translation>
    </message>
    <message>
        <source>État des ponts</source>
        <translation>Bridge status</translation>
    </message>
    <message>
        <source>Installée</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>Absente</source>
        <translation>Not installed</translation>
    </message>
    <message>
        <source>Ctrl+Alt+V applique la police sélectionnée à votre sélection dans l&apos;application au premier plan (DaVinci Resolve ; les applications Adobe ne fonctionnent pas sous Linux).</source>
        <translation>Ctrl+Alt+V applies the selected font to your selection in the frontmost application (DaVinci Resolve; Adobe&apos;s applications do not run on Linux).</translation>
    </message>
    <message>
        <source>Quand vous ouvrez un document dans Photoshop, Illustrator ou InDesign, Glyphora active les polices dont il a besoin si elles se trouvent dans un dossier surveillé. Ces applications ne fonctionnent pas sous Linux.</source>
        <translation>When you open a document in Photoshop, Illustrator or InDesign, Glyphora activates the fonts it needs if they are in a watched folder. These applications do not run on Linux.</translation>
    </message>
    <message>
        <source>Adobe : Photoshop, Illustrator, InDesign et After Effects ne fonctionnent pas sous Linux. DaVinci Resolve : activez Préférences &gt; Système &gt; Général &gt; Scripting externe : Local ; depuis la version 21.1, le scripting demande DaVinci Resolve Studio.</source>
        <translation>Adobe: Photoshop, Illustrator, InDesign and After Effects do not run on Linux. DaVinci Resolve: set Preferences &gt; System &gt; General &gt; External scripting to Local; from version 21.1, scripting needs DaVinci Resolve Studio.</translation>
    </message>
    <message>
        <source>Raccourci indisponible : il demande une session X11.</source>
        <translation>Shortcut unavailable: it needs an X11 session.</translation>
    </message>
    <message>
        <source>Raccourci indisponible : Ctrl+Alt+V est déjà pris par un autre programme.</source>
        <translation>Shortcut unavailable: Ctrl+Alt+V is already taken by another program.</translation>
    </message>
    <message>
        <source>Indisponible sous Linux</source>
        <translation>Not available on Linux</translation>
    </message>
</context>
<context>
    <name>AtomicFile</name>
    <message>
        <source>plus de place sur le disque</source>
        <translation>no space left on the disk</translation>
    </message>
</context>
<context>
    <name>Badge</name>
    <message>
        <source>Adobe Fonts</source>
        <translation>Adobe Fonts</translation>
    </message>
    <message>
        <source>Google Fonts</source>
        <translation>Google Fonts</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Couleur</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Licence</source>
        <translation>Licence</translation>
    </message>
    <message>
        <source>Licence restrictive</source>
        <translation>Restrictive licence</translation>
    </message>
    <message>
        <source>Intégration interdite par la licence : attention en usage commercial.</source>
        <translation>Embedding forbidden by the licence: take care in commercial use.</translation>
    </message>
</context>
<context>
    <name>BrowserView</name>
    <message>
        <source>Aucune police</source>
        <translation>No fonts</translation>
    </message>
    <message>
        <source>Aucune police ne correspond à ces critères.</source>
        <translation>No font matches these criteria.</translation>
    </message>
    <message>
        <source>Réinitialiser les filtres</source>
        <translation>Reset filters</translation>
    </message>
    <message>
        <source>Bibliothèque vide</source>
        <translation>Empty library</translation>
    </message>
    <message>
        <source>Aucune police détectée sur cet ordinateur.</source>
        <translation>No fonts found on this computer.</translation>
    </message>
</context>
<context>
    <name>Browsing</name>
    <message>
        <source>Grille</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>Liste</source>
        <translation>List</translation>
    </message>
    <message>
        <source>Cascade</source>
        <translation>Waterfall</translation>
    </message>
    <message>
        <source>Comparer</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>Les polices en vignettes.</source>
        <translation>Fonts as thumbnails.</translation>
    </message>
    <message>
        <source>Une ligne par famille, avec ses graisses.</source>
        <translation>One row per family, with its weights.</translation>
    </message>
    <message>
        <source>La police sélectionnée à toutes les tailles.</source>
        <translation>The selected font at every size.</translation>
    </message>
    <message>
        <source>Jusqu&apos;à quatre polices côte à côte, sur le même texte.</source>
        <translation>Up to four fonts side by side, on the same text.</translation>
    </message>
</context>
<context>
    <name>CompareView</name>
    <message>
        <source>Comparaison vide</source>
        <translation>Empty comparison</translation>
    </message>
    <message>
        <source>Ajoutez au moins deux polices avec le bouton de comparaison qui apparaît au survol d&apos;une ligne.</source>
        <translation>Add at least two fonts with the compare button that appears when you hover over a row.</translation>
    </message>
</context>
<context>
    <name>CountTexts</name>
    <message numerus="yes">
        <source>%n fichiers non activés : copies de polices déjà installées.</source>
        <translation>
            <numerusform>%n file not activated: a copy of a font already installed.</numerusform>
            <numerusform>%n files not activated: copies of fonts already installed.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers non activés avec le dossier : copies de polices déjà installées.</source>
        <translation>
            <numerusform>%n file not activated with the folder: a copy of a font already installed.</numerusform>
            <numerusform>%n files not activated with the folder: copies of fonts already installed.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message numerus="yes">
        <source>%n familles</source>
        <translation>
            <numerusform>%n family</numerusform>
            <numerusform>%n families</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n graisses</source>
        <translation>
            <numerusform>%n style</numerusform>
            <numerusform>%n styles</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DarkModeSwitch</name>
    <message>
        <source>Mode sombre</source>
        <translation>Dark mode</translation>
    </message>
    <message>
        <source>Mode clair / sombre</source>
        <translation>Light / dark mode</translation>
    </message>
    <message>
        <source>Clic droit : suivre le réglage du système.</source>
        <translation>Right-click: follow the system setting.</translation>
    </message>
    <message>
        <source>Suivre le système</source>
        <translation>Follow the system</translation>
    </message>
</context>
<context>
    <name>DetailArea</name>
    <message>
        <source>Index indisponible</source>
        <translation>Index unavailable</translation>
    </message>
</context>
<context>
    <name>DuplicateScanner</name>
    <message>
        <source>Conflits de nom PostScript</source>
        <translation>PostScript name conflicts</translation>
    </message>
    <message>
        <source>Fichiers identiques</source>
        <translation>Identical files</translation>
    </message>
    <message>
        <source>Versions différentes</source>
        <translation>Different versions</translation>
    </message>
    <message>
        <source>Deux fichiers différents portent le même nom PostScript. Adobe n&apos;en verra qu&apos;un, et pas forcément le bon : c&apos;est la cause la plus fréquente des polices qui « disparaissent ».</source>
        <translation>Two different files carry the same PostScript name. Adobe will see only one of them, and not necessarily the right one: this is the most common cause of fonts that “disappear”.</translation>
    </message>
    <message>
        <source>Fichiers strictement identiques (même empreinte SHA-256). Sans danger, mais ils occupent de la place pour rien.</source>
        <translation>Strictly identical files (same SHA-256 fingerprint). Harmless, but they take up space for nothing.</translation>
    </message>
    <message>
        <source>Plusieurs versions de la même police coexistent. Gardez la plus récente pour éviter des rendus différents d&apos;un poste à l&apos;autre.</source>
        <translation>Several versions of the same font coexist. Keep the most recent one to avoid different rendering from one computer to another.</translation>
    </message>
    <message>
        <source>Inventaire des fichiers…</source>
        <translation>Listing files…</translation>
    </message>
    <message>
        <source>Lecture %1 / %2</source>
        <translation>Reading %1 / %2</translation>
    </message>
    <message>
        <source>Recherche des conflits de nom…</source>
        <translation>Looking for name conflicts…</translation>
    </message>
    <message>
        <source>Comparaison des fichiers…</source>
        <translation>Comparing files…</translation>
    </message>
    <message>
        <source>Empreintes %1 / %2</source>
        <translation>Fingerprints %1 / %2</translation>
    </message>
    <message>
        <source>Terminé</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>DuplicatesPaneModel</name>
    <message>
        <source>Analyse impossible : %1</source>
        <translation>The scan failed: %1</translation>
    </message>
    <message>
        <source>Préparation…</source>
        <translation>Preparing…</translation>
    </message>
    <message numerus="yes">
        <source>… et %n autres cas</source>
        <translation>
            <numerusform>… and %n more case</numerusform>
            <numerusform>… and %n more cases</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DuplicatesView</name>
    <message>
        <source>Glyphora ne supprime jamais de fichier. Ouvrez-les dans le gestionnaire de fichiers pour décider.</source>
        <translation>Glyphora never deletes a file. Open them in the file manager to decide.</translation>
    </message>
    <message>
        <source>Ménage de la bibliothèque</source>
        <translation>Library clean-up</translation>
    </message>
    <message>
        <source>Glyphora lit directement les fichiers de vos dossiers de polices, et non l&apos;index, pour trouver les conflits de nom PostScript, les fichiers identiques et les versions qui se chevauchent. Le système masque ces doublons : c&apos;est pourquoi ils sont invisibles ailleurs.</source>
        <translation>Glyphora reads the files of your font folders directly, not the index, to find PostScript name conflicts, identical files and overlapping versions. The system hides these duplicates: that is why they are invisible elsewhere.</translation>
    </message>
    <message>
        <source>Lancer l&apos;analyse</source>
        <translation>Start the analysis</translation>
    </message>
    <message>
        <source>Les fichiers de même taille sont comparés par empreinte SHA-256.</source>
        <translation>Files of the same size are compared by SHA-256 fingerprint.</translation>
    </message>
    <message>
        <source>récupérables</source>
        <translation>reclaimable</translation>
    </message>
    <message>
        <source>Relancer</source>
        <translation>Run again</translation>
    </message>
    <message>
        <source>Fichiers illisibles</source>
        <translation>Unreadable files</translation>
    </message>
    <message>
        <source>Ces fichiers sont déclarés par le système mais ne peuvent plus être lus.</source>
        <translation>These files are declared by the system but can no longer be read.</translation>
    </message>
</context>
<context>
    <name>EmbeddingRights</name>
    <message>
        <source>Intégration libre</source>
        <translation>Installable embedding</translation>
    </message>
    <message>
        <source>Intégration interdite</source>
        <translation>Restricted embedding</translation>
    </message>
    <message>
        <source>Aperçu et impression seulement</source>
        <translation>Preview and print only</translation>
    </message>
    <message>
        <source>Intégration modifiable</source>
        <translation>Editable embedding</translation>
    </message>
    <message>
        <source>Inconnu</source>
        <translation>Unknown</translation>
    </message>
</context>
<context>
    <name>Field</name>
    <message>
        <source>Copier</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Copie cette valeur dans le presse-papiers.</source>
        <translation>Copies this value to the clipboard.</translation>
    </message>
</context>
<context>
    <name>FileOps</name>
    <message>
        <source>impossible de créer le dossier %1</source>
        <translation>cannot create the folder %1</translation>
    </message>
</context>
<context>
    <name>FilterBar</name>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>N&apos;afficher que les polices variables.</source>
        <translation>Show only variable fonts.</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>N&apos;afficher que les polices à chasse fixe, où chaque caractère a la même largeur.</source>
        <translation>Show only monospaced fonts, where every character has the same width.</translation>
    </message>
    <message>
        <source>Polices couleur</source>
        <translation>Colour Fonts</translation>
    </message>
    <message>
        <source>N&apos;afficher que les polices dont les caractères sont dessinés en couleur, comme les emoji.</source>
        <translation>Show only fonts whose characters are drawn in colour, like emoji.</translation>
    </message>
    <message>
        <source>Langues</source>
        <translation>Languages</translation>
    </message>
    <message>
        <source>N&apos;afficher que les polices qui prennent vraiment en charge ces langues ou écritures.</source>
        <translation>Show only fonts that really support these languages or scripts.</translation>
    </message>
    <message>
        <source>Filtres avancés</source>
        <translation>Advanced Filters</translation>
    </message>
    <message>
        <source>Classement, italiques, caractères requis, licences à risque.</source>
        <translation>Classification, italics, required characters, risky licences.</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>N&apos;afficher que les familles qui portent tous les tags cochés.</source>
        <translation>Show only families that carry every checked tag.</translation>
    </message>
    <message>
        <source>Mettre à jour la collection</source>
        <translation>Update Collection</translation>
    </message>
    <message>
        <source>Remplace ses critères par les filtres actuels.</source>
        <translation>Replaces its criteria with the current filters.</translation>
    </message>
    <message>
        <source>Enregistrer</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Enregistre ces filtres comme collection intelligente, dans la barre latérale.</source>
        <translation>Saves these filters as a smart collection, in the sidebar.</translation>
    </message>
    <message>
        <source>Réinitialiser</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Retire tous les filtres.</source>
        <translation>Removes every filter.</translation>
    </message>
    <message>
        <source>Aucun tag</source>
        <translation>No Tag</translation>
    </message>
    <message numerus="yes">
        <source>%n familles</source>
        <translation>
            <numerusform>%n family</numerusform>
            <numerusform>%n families</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Filters</name>
    <message>
        <source>recherche « %1 »</source>
        <translation>search “%1”</translation>
    </message>
    <message>
        <source>tags : %1</source>
        <translation>tags: %1</translation>
    </message>
    <message>
        <source>variables</source>
        <translation>variable</translation>
    </message>
    <message>
        <source>monospace</source>
        <translation>monospace</translation>
    </message>
    <message>
        <source>couleur</source>
        <translation>colour</translation>
    </message>
    <message>
        <source>italiques</source>
        <translation>italics</translation>
    </message>
    <message>
        <source>sans italiques</source>
        <translation>no italics</translation>
    </message>
    <message>
        <source>graisse %1–%2</source>
        <translation>weight %1–%2</translation>
    </message>
    <message>
        <source>licence restrictive</source>
        <translation>restrictive licence</translation>
    </message>
    <message>
        <source>glyphes « %1 »</source>
        <translation>glyphs “%1”</translation>
    </message>
    <message>
        <source>Aucun critère</source>
        <translation>No criteria</translation>
    </message>
</context>
<context>
    <name>FolderLibrary</name>
    <message>
        <source>Ce dossier est déjà couvert par « %1 ».</source>
        <translation>This folder is already covered by “%1”.</translation>
    </message>
    <message>
        <source>« %1 » n'est pas surveillé : il n'a pas pu être ajouté à la liste enregistrée.</source>
        <translation>“%1” is not watched: it could not be added to the saved list.</translation>
    </message>
    <message>
        <source>Ce dossier est déjà surveillé.</source>
        <translation>This folder is already watched.</translation>
    </message>
    <message>
        <source>Les dossiers de polices du système sont déjà gérés par le système.</source>
        <translation>The system’s font folders are already managed by the system.</translation>
    </message>
    <message>
        <source>Aucune police (OTF, TTF, TTC, DFONT) dans ce dossier.</source>
        <translation>No fonts (OTF, TTF, TTC, DFONT) in this folder.</translation>
    </message>
    <message>
        <source>Bibliothèque Glyphora</source>
        <translation>Glyphora Library</translation>
    </message>
    <message>
        <source>La liste des dossiers surveillés n&apos;a pas pu être enregistrée dans « %1 » : %2. Le fichier garde la liste précédente.</source>
        <translation>The list of watched folders could not be saved to “%1”: %2. The file keeps the previous list.</translation>
    </message>
    <message>
        <source>La liste des dossiers surveillés n&apos;est peut-être pas enregistrée dans « %1 » : %2.</source>
        <translation>The list of watched folders may not be saved to “%1”: %2.</translation>
    </message>
</context>
<context>
    <name>FontCard</name>
    <message>
        <source>Comparer</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>Ajouter à la comparaison ou l&apos;en retirer (jusqu&apos;à quatre polices).</source>
        <translation>Add to or remove from the comparison (up to four fonts).</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Police couleur</source>
        <translation>Colour font</translation>
    </message>
    <message>
        <source>Monospace</source>
        <translation>Monospace</translation>
    </message>
    <message>
        <source>Licence restrictive</source>
        <translation>Restrictive licence</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>Favori</source>
        <translation>Favourite</translation>
    </message>
    <message>
        <source>Retirer des favoris.</source>
        <translation>Remove from favourites.</translation>
    </message>
    <message>
        <source>Ajouter aux favoris.</source>
        <translation>Add to favourites.</translation>
    </message>
</context>
<context>
    <name>FontClass</name>
    <message>
        <source>Sans serif</source>
        <translation>Sans serif</translation>
    </message>
    <message>
        <source>Serif</source>
        <translation>Serif</translation>
    </message>
    <message>
        <source>Slab</source>
        <translation>Slab</translation>
    </message>
    <message>
        <source>Monospace</source>
        <translation>Monospace</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>Script</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Fantaisie</source>
        <translation>Decorative</translation>
    </message>
    <message>
        <source>Non classée</source>
        <translation>Unclassified</translation>
    </message>
</context>
<context>
    <name>FontContextMenu</name>
    <message>
        <source>Retirer des favoris</source>
        <translation>Remove from Favourites</translation>
    </message>
    <message>
        <source>Ajouter aux favoris</source>
        <translation>Add to Favourites</translation>
    </message>
    <message>
        <source>Ajouter à la comparaison</source>
        <translation>Add to Comparison</translation>
    </message>
    <message>
        <source>Ajouter à la collection</source>
        <translation>Add to Collection</translation>
    </message>
    <message>
        <source>Activer pour toutes les apps</source>
        <translation>Activate for All Apps</translation>
    </message>
    <message>
        <source>Désactiver pour toutes les apps</source>
        <translation>Deactivate for All Apps</translation>
    </message>
    <message>
        <source>Copier</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Exporter une planche de spécimen…</source>
        <translation>Export a Specimen Sheet…</translation>
    </message>
    <message>
        <source>Afficher le fichier dans le gestionnaire de fichiers</source>
        <translation>Show File in the File Manager</translation>
    </message>
    <message>
        <source>Nom PostScript</source>
        <translation>PostScript Name</translation>
    </message>
    <message>
        <source>Nom de la famille</source>
        <translation>Family Name</translation>
    </message>
    <message>
        <source>Règle CSS @font-face</source>
        <translation>CSS @font-face Rule</translation>
    </message>
    <message>
        <source>Font SwiftUI</source>
        <translation>SwiftUI Font</translation>
    </message>
    <message>
        <source>font-family CSS</source>
        <translation>CSS font-family</translation>
    </message>
    <message numerus="yes">
        <source>Exporter la comparaison (%n polices)…</source>
        <translation>
            <numerusform>Export Comparison (%n font)…</numerusform>
            <numerusform>Export Comparison (%n fonts)…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FontIndexStore</name>
    <message>
        <source>Pas assez d&apos;espace pour enregistrer la bibliothèque.</source>
        <translation>Not enough space to save the library.</translation>
    </message>
    <message>
        <source>« %1 » ne peut pas être écrit : rien n&apos;est enregistré pendant cette session.</source>
        <translation>“%1” cannot be written: nothing is saved during this session.</translation>
    </message>
    <message>
        <source>Ouverture de l&apos;index impossible : </source>
        <translation>Could not open the index: </translation>
    </message>
    <message>
        <source>Requête invalide : </source>
        <translation>Invalid query: </translation>
    </message>
    <message>
        <source>Écriture impossible : </source>
        <translation>Could not write: </translation>
    </message>
    <message>
        <source>Lecture impossible : </source>
        <translation>Could not read: </translation>
    </message>
    <message>
        <source>le disque est plein</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>le fichier « %1 » est endommagé et n&apos;a pas pu être mis de côté.</source>
        <translation>the file “%1” is damaged and could not be set aside.</translation>
    </message>
    <message>
        <source>le fichier « %1 » n&apos;est pas une base de données lisible</source>
        <translation>the file “%1” is not a readable database</translation>
    </message>
</context>
<context>
    <name>FontRow</name>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>Graisses</source>
        <translation>Weights</translation>
    </message>
    <message>
        <source>Afficher ou masquer les graisses de la famille.</source>
        <translation>Show or hide the weights of the family.</translation>
    </message>
    <message>
        <source>Comparer</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>Ajouter à la comparaison ou l&apos;en retirer (jusqu&apos;à quatre polices).</source>
        <translation>Add to or remove from the comparison (up to four fonts).</translation>
    </message>
    <message>
        <source>Favori</source>
        <translation>Favourite</translation>
    </message>
    <message>
        <source>Retirer des favoris.</source>
        <translation>Remove from favourites.</translation>
    </message>
    <message>
        <source>Ajouter aux favoris.</source>
        <translation>Add to favourites.</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsTab</name>
    <message>
        <source>Reconstruire l&apos;index</source>
        <translation>Rebuild Index</translation>
    </message>
    <message>
        <source>Bibliothèque</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>Langue</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>La nouvelle langue s&apos;appliquera au prochain lancement de Glyphora.</source>
        <translation>The new language will apply the next time Glyphora starts.</translation>
    </message>
    <message>
        <source>Mises à jour</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Version installée</source>
        <translation>Installed version</translation>
    </message>
    <message>
        <source>Les mises à jour automatiques ne sont pas configurées dans cette version.</source>
        <translation>Automatic updates are not configured in this version.</translation>
    </message>
    <message>
        <source>Rechercher automatiquement les mises à jour</source>
        <translation>Check for updates automatically</translation>
    </message>
    <message>
        <source>Rechercher maintenant</source>
        <translation>Check Now</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>Dernière vérification : %1</source>
        <translation>Last checked: %1</translation>
    </message>
    <message>
        <source>Afficher l&apos;icône dans la zone de notification</source>
        <translation>Show the icon in the notification area</translation>
    </message>
    <message>
        <source>Quand une nouvelle version sort, Glyphora vous la présente avec ses nouveautés et le lien de sa page. Rien n&apos;est téléchargé ni installé sans vous.</source>
        <translation>When a new version comes out, Glyphora shows it to you with what is new and the link to its page. Nothing is downloaded or installed without you.</translation>
    </message>
</context>
<context>
    <name>GlyphMapView</name>
    <message>
        <source>Lecture du jeu de caractères impossible : %1</source>
        <translation>Could not read the character set: %1</translation>
    </message>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Lecture du jeu de caractères…</source>
        <translation>Reading the character set…</translation>
    </message>
    <message>
        <source>Copier le caractère</source>
        <translation>Copy Character</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message numerus="yes">
        <source>%n caractères</source>
        <translation>
            <numerusform>%n character</numerusform>
            <numerusform>%n characters</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n premiers caractères sur %1</source>
        <translation>
            <numerusform>First %n of %1 characters</numerusform>
            <numerusform>First %n of %1 characters</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n glyphes</source>
        <translation>
            <numerusform>%n glyph</numerusform>
            <numerusform>%n glyphs</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GlyphoraApp</name>
    <message>
        <source>Rechercher les mises à jour…</source>
        <translation>Check for Updates…</translation>
    </message>
    <message>
        <source>Réglages…</source>
        <translation>Settings…</translation>
    </message>
</context>
<context>
    <name>GoogleCompare</name>
    <message>
        <source>Installer</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>Les quatre premières familles de la liste. Clic droit sur une famille : « Comparer » pour choisir vous-même.</source>
        <translation>The first four families of the list. Right-click a family: “Compare” to choose your own.</translation>
    </message>
    <message numerus="yes">
        <source>%n familles comparées. Clic droit : « Comparer » pour en retirer une.</source>
        <translation>
            <numerusform>%n family compared. Right-click: “Compare” to remove one.</numerusform>
            <numerusform>%n families compared. Right-click: “Compare” to remove one.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GoogleFilter</name>
    <message>
        <source>Populaires</source>
        <translation>Popular</translation>
    </message>
    <message>
        <source>Tendances</source>
        <translation>Trending</translation>
    </message>
    <message>
        <source>Récentes</source>
        <translation>Newest</translation>
    </message>
    <message>
        <source>Nom</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Toutes les catégories</source>
        <translation>All categories</translation>
    </message>
</context>
<context>
    <name>GoogleFontCard</name>
    <message>
        <source>Retirer de la comparaison</source>
        <translation>Remove from Comparison</translation>
    </message>
    <message>
        <source>Comparer</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>Voir en cascade</source>
        <translation>Show in Waterfall</translation>
    </message>
    <message>
        <source>Ouvrir la page Google Fonts</source>
        <translation>Open the Google Fonts Page</translation>
    </message>
    <message>
        <source>Afficher le dossier dans le gestionnaire de fichiers</source>
        <translation>Show Folder in the File Manager</translation>
    </message>
    <message>
        <source>Retirer</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Aperçu indisponible</source>
        <translation>Preview unavailable</translation>
    </message>
    <message>
        <source>Installée</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>Installation…</source>
        <translation>Installing…</translation>
    </message>
    <message>
        <source>Déjà sur cet ordinateur</source>
        <translation>Already on this computer</translation>
    </message>
    <message>
        <source>Cette famille existe déjà dans votre bibliothèque : l&apos;installer créerait un doublon.</source>
        <translation>This family is already in your library: installing it would create a duplicate.</translation>
    </message>
    <message>
        <source>Voir</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Installer</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message numerus="yes">
        <source>%1 · %n styles</source>
        <translation>
            <numerusform>%1 · %n style</numerusform>
            <numerusform>%1 · %n styles</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GoogleFontFamily</name>
    <message>
        <source>Sans serif</source>
        <translation>Sans serif</translation>
    </message>
    <message>
        <source>Serif</source>
        <translation>Serif</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Manuscrite</source>
        <translation>Handwriting</translation>
    </message>
    <message>
        <source>Monospace</source>
        <translation>Monospace</translation>
    </message>
</context>
<context>
    <name>GoogleFontsCatalog</name>
    <message>
        <source>Google Fonts a répondu par une erreur (%1).</source>
        <translation>Google Fonts answered with an error (%1).</translation>
    </message>
    <message>
        <source>Google Fonts ne propose aucun fichier pour « %1 ».</source>
        <translation>Google Fonts offers no file for “%1”.</translation>
    </message>
    <message>
        <source>Le fichier « %1 » n&apos;est pas une police valide.</source>
        <translation>The file “%1” is not a valid font.</translation>
    </message>
    <message>
        <source>Le catalogue Google Fonts est illisible : son format a peut-être changé.</source>
        <translation>The Google Fonts catalogue cannot be read: its format may have changed.</translation>
    </message>
    <message>
        <source>Le nom « %1 » ne peut pas servir de nom de dossier.</source>
        <translation>The name “%1” cannot be used as a folder name.</translation>
    </message>
    <message>
        <source>Impossible de créer le dossier de travail « %1 ».</source>
        <translation>Could not create the working folder “%1”.</translation>
    </message>
    <message>
        <source>Écriture de « %1 » impossible : %2</source>
        <translation>Could not write “%1”: %2</translation>
    </message>
    <message>
        <source>Impossible de créer le dossier « %1 ».</source>
        <translation>Could not create the folder “%1”.</translation>
    </message>
    <message>
        <source>Impossible de déplacer « %1 » : %2</source>
        <translation>Could not move “%1”: %2</translation>
    </message>
    <message>
        <source>Impossible de remplacer le dossier « %1 » : %2</source>
        <translation>Could not replace the folder “%1”: %2</translation>
    </message>
    <message>
        <source>Installation annulée.</source>
        <translation>Installation cancelled.</translation>
    </message>
</context>
<context>
    <name>GoogleFontsState</name>
    <message>
        <source>raison inconnue</source>
        <translation>unknown reason</translation>
    </message>
    <message>
        <source>Installation de « %1 » impossible : %2</source>
        <translation>Could not install “%1”: %2</translation>
    </message>
    <message>
        <source>« %1 » téléchargée, mais le système a refusé une partie de l&apos;enregistrement : %2.</source>
        <translation>“%1” downloaded, but the system refused part of the registration: %2.</translation>
    </message>
    <message>
        <source>« %1 » désactivée, mais le dossier n&apos;a pas pu aller à la Corbeille : %2</source>
        <translation>“%1” deactivated, but its folder could not be moved to the Trash: %2</translation>
    </message>
    <message>
        <source>« %1 » retirée. Les fichiers sont dans la Corbeille.</source>
        <translation>“%1” removed. The files are in the Trash.</translation>
    </message>
    <message>
        <source>Le catalogue Google Fonts n&apos;a pas pu être rafraîchi : %1</source>
        <translation>The Google Fonts catalogue could not be refreshed: %1</translation>
    </message>
    <message>
        <source>Installation de « %1 » annulée.</source>
        <translation>Installation of “%1” cancelled.</translation>
    </message>
    <message numerus="yes">
        <source>« %1 » installée (%n fichiers) : disponible dans Glyphora et dans vos autres applications.</source>
        <translation>
            <numerusform>“%1” installed (%n file): available in Glyphora and in your other applications.</numerusform>
            <numerusform>“%1” installed (%n files): available in Glyphora and in your other applications.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>« %1 » installée (%n fichiers) : disponible dans Glyphora et dans vos autres applications. Relancez DaVinci Resolve pour l&apos;y voir.</source>
        <translation>
            <numerusform>“%1” installed (%n file): available in Glyphora and in your other applications. Restart DaVinci Resolve to see it there.</numerusform>
            <numerusform>“%1” installed (%n files): available in Glyphora and in your other applications. Restart DaVinci Resolve to see it there.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GoogleFontsView</name>
    <message>
        <source>Rafraîchir le catalogue</source>
        <translation>Refresh the catalogue</translation>
    </message>
    <message>
        <source>Recharge la liste des familles depuis Google Fonts.</source>
        <translation>Reloads the list of families from Google Fonts.</translation>
    </message>
    <message>
        <source>Rechercher une famille ou un designer</source>
        <translation>Search for a family or a designer</translation>
    </message>
    <message>
        <source>Catégorie</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>Tri</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>Installées</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>Catalogue indisponible</source>
        <translation>Catalogue unavailable</translation>
    </message>
    <message>
        <source>Réessayer</source>
        <translation>Try Again</translation>
    </message>
    <message>
        <source>Chargement du catalogue Google Fonts…</source>
        <translation>Loading the Google Fonts catalogue…</translation>
    </message>
    <message>
        <source>Aucune famille</source>
        <translation>No families</translation>
    </message>
    <message>
        <source>Aucune famille ne correspond à ces critères.</source>
        <translation>No family matches these criteria.</translation>
    </message>
    <message>
        <source>Polices open source (SIL Open Font License, Apache ou Ubuntu Font License) : usage commercial autorisé. La licence est copiée avec chaque famille installée.</source>
        <translation>Open-source fonts (SIL Open Font License, Apache or Ubuntu Font License): commercial use allowed. The licence is copied with every installed family.</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message numerus="yes">
        <source>%n familles</source>
        <translation>
            <numerusform>%n family</numerusform>
            <numerusform>%n families</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n installées</source>
        <translation>
            <numerusform>%n installed</numerusform>
            <numerusform>%n installed</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GoogleIdentifyIndex</name>
    <message>
        <source>Aucune police n&apos;a pu être téléchargée. Vérifiez votre connexion.</source>
        <translation>No font could be downloaded. Check your connection.</translation>
    </message>
</context>
<context>
    <name>GoogleInspector</name>
    <message>
        <source>Famille</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>Catégorie</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>Dessinée par</source>
        <translation>Designed by</translation>
    </message>
    <message>
        <source>Ajoutée le</source>
        <translation>Added on</translation>
    </message>
    <message>
        <source>Styles</source>
        <translation>Styles</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Police variable</source>
        <translation>Variable font</translation>
    </message>
    <message>
        <source>%1 italique</source>
        <translation>%1 italic</translation>
    </message>
    <message>
        <source>Identité</source>
        <translation>Identity</translation>
    </message>
    <message>
        <source>Graisses disponibles</source>
        <translation>Available weights</translation>
    </message>
    <message>
        <source>Sur cet ordinateur</source>
        <translation>On this computer</translation>
    </message>
    <message>
        <source>Installée par Glyphora</source>
        <translation>Installed by Glyphora</translation>
    </message>
    <message>
        <source>Voir dans la bibliothèque</source>
        <translation>Show in Library</translation>
    </message>
    <message>
        <source>Installer</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>Le fichier et sa licence sont copiés dans votre bibliothèque Glyphora.</source>
        <translation>The files and their licence are copied into your Glyphora library.</translation>
    </message>
    <message>
        <source>Licence</source>
        <translation>Licence</translation>
    </message>
    <message>
        <source>Licence libre (SIL Open Font License, Apache ou Ubuntu Font License) : usage commercial autorisé, y compris pour un client.</source>
        <translation>Free licence (SIL Open Font License, Apache or Ubuntu Font License): commercial use allowed, client work included.</translation>
    </message>
    <message>
        <source>Ouvrir la page Google Fonts</source>
        <translation>Open the Google Fonts Page</translation>
    </message>
    <message>
        <source>Annuler l&apos;installation</source>
        <translation>Cancel the installation</translation>
    </message>
</context>
<context>
    <name>GoogleWaterfall</name>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>Aucune famille</source>
        <translation>No families</translation>
    </message>
    <message>
        <source>Aucune famille ne correspond à ces critères.</source>
        <translation>No family matches these criteria.</translation>
    </message>
    <message>
        <source>Cliquez une famille en grille ou en liste pour la voir ici.</source>
        <translation>Click a family in the grid or the list to see it here.</translation>
    </message>
    <message numerus="yes">
        <source>%1 · %n styles</source>
        <translation>
            <numerusform>%1 · %n style</numerusform>
            <numerusform>%1 · %n styles</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HostActions</name>
    <message>
        <source>« %1 » activée pour toutes les apps.</source>
        <translation>“%1” activated for all apps.</translation>
    </message>
    <message>
        <source>« %1 » utilise des polices introuvables sur cet ordinateur : %2.</source>
        <translation>“%1” uses fonts not found on this computer: %2.</translation>
    </message>
    <message numerus="yes">
        <source>%n polices activées pour « %1 » (%2) : %3.</source>
        <translation>
            <numerusform>%n font activated for “%1” (%2): %3.</numerusform>
            <numerusform>%n fonts activated for “%1” (%2): %3.</numerusform>
        </translation>
    </message>
    <message>
        <source>Lancez %1, puis sélectionnez du texte.</source>
        <translation>Launch %1, then select some text.</translation>
    </message>
</context>
<context>
    <name>HostApp</name>
    <message>
        <source>calques de texte sélectionnés</source>
        <translation>selected text layers</translation>
    </message>
    <message>
        <source>objets texte ou caractères sélectionnés</source>
        <translation>selected text objects or characters</translation>
    </message>
    <message>
        <source>blocs de texte, texte ou caractères sélectionnés</source>
        <translation>selected text frames, text or characters</translation>
    </message>
    <message>
        <source>titres Text+ sélectionnés, ou celui sous la tête de lecture</source>
        <translation>selected Text+ titles, or the one under the playhead</translation>
    </message>
</context>
<context>
    <name>HostBridge</name>
    <message>
        <source>%1 : %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 n&apos;a pas autorisé Glyphora. Autorisez le scripting externe dans ses préférences.</source>
        <translation>%1 has not authorised Glyphora. Allow external scripting in its preferences.</translation>
    </message>
    <message>
        <source>%1 n&apos;est pas lancé.</source>
        <translation>%1 is not running.</translation>
    </message>
    <message>
        <source>Glyphora : changer la police</source>
        <translation>Glyphora: change font</translation>
    </message>
    <message>
        <source>Aucune réponse du script.</source>
        <translation>No reply from the script.</translation>
    </message>
    <message>
        <source>Aucun document ouvert</source>
        <translation>No open document</translation>
    </message>
    <message>
        <source>%1 ne connaît pas la police « %2 ». Si elle vient d&apos;être activée, attendez quelques secondes.</source>
        <translation>%1 does not know the font “%2”. If it was just activated, wait a few seconds.</translation>
    </message>
    <message>
        <source>Aucune sélection</source>
        <translation>No selection</translation>
    </message>
    <message>
        <source>La sélection ne contient aucun texte</source>
        <translation>The selection contains no text</translation>
    </message>
    <message>
        <source>Sélectionnez un calque de texte (calque actif : %1)</source>
        <translation>Select a text layer (active layer: %1)</translation>
    </message>
    <message>
        <source>Aucune composition active</source>
        <translation>No active composition</translation>
    </message>
    <message>
        <source>Aucun calque sélectionné</source>
        <translation>No layer selected</translation>
    </message>
    <message>
        <source>La sélection ne contient aucun calque de texte</source>
        <translation>The selection contains no text layer</translation>
    </message>
    <message>
        <source>Module de scripting de Resolve introuvable (%1)</source>
        <translation>Resolve&apos;s scripting module not found (%1)</translation>
    </message>
    <message>
        <source>Arguments manquants : famille et style attendus</source>
        <translation>Missing arguments: family and style expected</translation>
    </message>
    <message>
        <source>Impossible de joindre Resolve. Vérifiez Préférences &gt; Système &gt; Général &gt; Scripting externe : Local.</source>
        <translation>Cannot reach Resolve. Check Preferences &gt; System &gt; General &gt; External scripting using: Local.</translation>
    </message>
    <message>
        <source>Resolve ne connaît pas la police « %1 ». Si elle vient d&apos;être activée, relancez Resolve.</source>
        <translation>Resolve does not know the font “%1”. If it was just activated, restart Resolve.</translation>
    </message>
    <message>
        <source>Aucune composition Fusion ouverte</source>
        <translation>No Fusion composition open</translation>
    </message>
    <message>
        <source>Aucune timeline ouverte</source>
        <translation>No timeline open</translation>
    </message>
    <message>
        <source>Sélectionnez un titre Text+ dans la timeline</source>
        <translation>Select a Text+ title in the timeline</translation>
    </message>
    <message>
        <source>La sélection ne contient aucun titre Text+</source>
        <translation>The selection contains no Text+ title</translation>
    </message>
    <message>
        <source>Resolve a refusé la modification</source>
        <translation>Resolve refused the change</translation>
    </message>
    <message>
        <source>style « %1 » absent de Resolve, « %2 » utilisé</source>
        <translation>style “%1” missing in Resolve, “%2” used</translation>
    </message>
    <message>
        <source>Script « %1.jsx » introuvable dans l&apos;app.</source>
        <translation>Script “%1.jsx” not found in the app.</translation>
    </message>
    <message>
        <source>Aucune application compatible n&apos;est lancée (%1).</source>
        <translation>No supported application is running (%1).</translation>
    </message>
    <message>
        <source>Script « resolve.py » introuvable dans l&apos;app.</source>
        <translation>Script “resolve.py” not found in the app.</translation>
    </message>
    <message>
        <source>Python introuvable : ni %1 ni python3 ne sont installés.</source>
        <translation>Python not found: neither %1 nor python3 is installed.</translation>
    </message>
    <message numerus="yes">
        <source>Appliquée à %n éléments dans %1</source>
        <translation>
            <numerusform>Applied to %n item in %1</numerusform>
            <numerusform>Applied to %n items in %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HttpClient</name>
    <message>
        <source>%1 Mo</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>Le serveur</source>
        <translation>The server</translation>
    </message>
    <message>
        <source>Adresse refusée : %1</source>
        <translation>Address refused: %1</translation>
    </message>
    <message>
        <source>%1 refuse la connexion.</source>
        <translation>%1 refused the connection.</translation>
    </message>
    <message>
        <source>%1 est introuvable : vérifiez la connexion à Internet.</source>
        <translation>%1 cannot be found: check the Internet connection.</translation>
    </message>
    <message>
        <source>%1 n&apos;a pas répondu à temps.</source>
        <translation>%1 did not answer in time.</translation>
    </message>
    <message>
        <source>%1 : la connexion sécurisée a échoué (certificat refusé ou chiffrement impossible).</source>
        <translation>%1: the secure connection failed (certificate refused or encryption impossible).</translation>
    </message>
    <message>
        <source>%1 a envoyé une réponse trop grande (plus de %2).</source>
        <translation>%1 sent an answer that is too large (over %2).</translation>
    </message>
    <message>
        <source>%1 demande une redirection vers une autre adresse (%2), refusée.</source>
        <translation>%1 asked for a redirect to another address (%2), which was refused.</translation>
    </message>
    <message>
        <source>%1 a coupé la connexion avant la fin de la réponse.</source>
        <translation>%1 closed the connection before the end of the answer.</translation>
    </message>
    <message>
        <source>Téléchargement annulé.</source>
        <translation>Download cancelled.</translation>
    </message>
    <message>
        <source>%1 : la connexion a échoué.</source>
        <translation>%1: the connection failed.</translation>
    </message>
    <message>
        <source>%1 : la connexion a échoué (%2).</source>
        <translation>%1: the connection failed (%2).</translation>
    </message>
</context>
<context>
    <name>IdentifyResultsPanel</name>
    <message>
        <source>Voir dans votre bibliothèque</source>
        <translation>Show in your library</translation>
    </message>
    <message>
        <source>Voir dans le catalogue Google Fonts, où vous pouvez l&apos;installer</source>
        <translation>Show in the Google Fonts catalogue, where you can install it</translation>
    </message>
    <message>
        <source>Chercher aussi dans Google Fonts</source>
        <translation>Also search Google Fonts</translation>
    </message>
    <message>
        <source>CE QUE GLYPHORA A LU</source>
        <translation>WHAT GLYPHORA READ</translation>
    </message>
    <message>
        <source>Mot lu</source>
        <translation>Word read</translation>
    </message>
    <message>
        <source>Relancer</source>
        <translation>Compare again</translation>
    </message>
    <message>
        <source>Nouvelle image</source>
        <translation>New image</translation>
    </message>
    <message>
        <source>Le texte lu est faux ? Corrigez-le ci-dessus : Glyphora redessine ce mot dans chaque police pour comparer.</source>
        <translation>Is the text read wrong? Correct it above: Glyphora redraws this word in every font to compare.</translation>
    </message>
    <message>
        <source>Google Fonts</source>
        <translation>Google Fonts</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>AUCUNE NE CORRESPOND ?</source>
        <translation>NONE MATCHES?</translation>
    </message>
    <message>
        <source>Glyphora compare vos polices et le catalogue libre de Google. Une police commerciale vendue par une fonderie ne peut pas être reconnue ici. WhatTheFont, chez MyFonts, interroge leur catalogue payant.</source>
        <translation>Glyphora compares your fonts and Google&apos;s free catalogue. A commercial font sold by a foundry cannot be recognised here. WhatTheFont, at MyFonts, searches their paid catalogue.</translation>
    </message>
    <message>
        <source>Copier l&apos;image et ouvrir WhatTheFont…</source>
        <translation>Copy the image and open WhatTheFont…</translation>
    </message>
    <message>
        <source>L&apos;image découpée est copiée dans votre presse-papiers ; c&apos;est vous qui la déposez sur leur site. Glyphora n&apos;envoie rien.</source>
        <translation>The cropped image is copied to your clipboard; you drop it on their site yourself. Glyphora sends nothing.</translation>
    </message>
    <message numerus="yes">
        <source>%n polices les plus proches</source>
        <translation>
            <numerusform>%n closest font</numerusform>
            <numerusform>%n closest fonts</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>IdentifySession</name>
    <message>
        <source>Lecture de l&apos;image impossible : %1</source>
        <translation>Could not read the image: %1</translation>
    </message>
    <message>
        <source>Analyse de l&apos;image impossible : %1</source>
        <translation>Could not analyse the image: %1</translation>
    </message>
    <message>
        <source>Image illisible.</source>
        <translation>Unreadable image.</translation>
    </message>
    <message>
        <source>Le presse-papiers ne contient pas d&apos;image.</source>
        <translation>The clipboard holds no image.</translation>
    </message>
    <message>
        <source>Image trop grande : Glyphora lit les images jusqu&apos;à 100 millions de pixels.</source>
        <translation>Image too large: Glyphora reads images of up to 100 million pixels.</translation>
    </message>
</context>
<context>
    <name>IdentifyView</name>
    <message>
        <source>Identifier une police</source>
        <translation>Identify a font</translation>
    </message>
    <message>
        <source>Depuis une capture d&apos;écran ou une image</source>
        <translation>From a screenshot or an image</translation>
    </message>
    <message>
        <source>Coller</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Déposez une image ici</source>
        <translation>Drop an image here</translation>
    </message>
    <message>
        <source>ou Ctrl+V pour coller une capture du presse-papier</source>
        <translation>or Ctrl+V to paste a screenshot from the clipboard</translation>
    </message>
    <message>
        <source>Choisir un fichier…</source>
        <translation>Choose a file…</translation>
    </message>
    <message>
        <source>Chercher aussi dans Google Fonts</source>
        <translation>Also search Google Fonts</translation>
    </message>
    <message>
        <source>Fonctionne bien sur un texte net, horizontal et contrasté.</source>
        <translation>Works well on sharp, horizontal, high-contrast text.</translation>
    </message>
    <message>
        <source>Moins fiable sur un texte très petit, incliné, ou posé sur une photo.</source>
        <translation>Less reliable on very small or slanted text, or text over a photo.</translation>
    </message>
    <message>
        <source>Glyphora rend le mot lu dans chaque police, lettre par lettre, et compare les formes.</source>
        <translation>Glyphora draws the word read in every font, letter by letter, and compares the shapes.</translation>
    </message>
    <message>
        <source>Compléter</source>
        <translation>Complete</translation>
    </message>
    <message>
        <source>Glyphora doit d&apos;abord télécharger un échantillon de chaque famille : l&apos;alphabet seul, environ 40 Ko par police, soit à peu près 80 Mo en tout. Comptez quelques minutes, une seule fois : le catalogue est ensuite gardé sur cet ordinateur.</source>
        <translation>Glyphora first has to download a sample of each family: the alphabet alone, about 40 KB per font, roughly 80 MB in all. Allow a few minutes, once only: the catalogue is then kept on this computer.</translation>
    </message>
    <message>
        <source>Préparer le catalogue…</source>
        <translation>Prepare the catalogue…</translation>
    </message>
    <message>
        <source>Images (%1)</source>
        <translation>Images (%1)</translation>
    </message>
    <message>
        <source>Choisir une image</source>
        <translation>Choose an image</translation>
    </message>
    <message numerus="yes">
        <source>Comparaison avec %n polices…</source>
        <translation>
            <numerusform>Comparing with %n font…</numerusform>
            <numerusform>Comparing with %n fonts…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n familles que vous n&apos;avez pas forcément.</source>
        <translation>
            <numerusform>%n family you may not have.</numerusform>
            <numerusform>%n families you may not have.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n familles prêtes</source>
        <translation>
            <numerusform>%n family ready</numerusform>
            <numerusform>%n families ready</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n familles prêtes à comparer</source>
        <translation>
            <numerusform>%n family ready to compare</numerusform>
            <numerusform>%n families ready to compare</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ImageDropHighlight</name>
    <message>
        <source>Déposez l&apos;image pour identifier la police</source>
        <translation>Drop the image to identify the font</translation>
    </message>
</context>
<context>
    <name>ImageIdentify</name>
    <message>
        <source>Mot trop court pour conclure</source>
        <translation>Word too short to conclude</translation>
    </message>
    <message>
        <source>Confiance faible</source>
        <translation>Low confidence</translation>
    </message>
    <message>
        <source>Confiance moyenne</source>
        <translation>Medium confidence</translation>
    </message>
    <message>
        <source>Bonne confiance</source>
        <translation>Good confidence</translation>
    </message>
    <message>
        <source>Aucun texte détecté dans l&apos;image.</source>
        <translation>No text found in the image.</translation>
    </message>
    <message>
        <source>Le texte détecté n&apos;est pas assez net ou assez contrasté pour être comparé.</source>
        <translation>The text found is not sharp or contrasted enough to be compared.</translation>
    </message>
</context>
<context>
    <name>IndexingView</name>
    <message>
        <source>Analyse de votre bibliothèque</source>
        <translation>Analysing your library</translation>
    </message>
    <message>
        <source>Uniquement au premier lancement : ensuite, le démarrage est instantané.</source>
        <translation>Only on first launch: after that, start-up is instant.</translation>
    </message>
</context>
<context>
    <name>InspectorContent</name>
    <message numerus="yes">
        <source>Partielle : %n graisses inactives, visibles dans Glyphora seulement</source>
        <translation>
            <numerusform>Partial: %n style inactive, visible in Glyphora only</numerusform>
            <numerusform>Partial: %n styles inactive, visible in Glyphora only</numerusform>
        </translation>
    </message>
    <message>
        <source>Activation</source>
        <translation>Activation</translation>
    </message>
    <message>
        <source>Italique</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>Voir tous les glyphes (%1)</source>
        <translation>Show all glyphs (%1)</translation>
    </message>
    <message>
        <source>Identité</source>
        <translation>Identity</translation>
    </message>
    <message>
        <source>Métriques</source>
        <translation>Metrics</translation>
    </message>
    <message>
        <source>Couverture limitée : police de symboles ou jeu partiel.</source>
        <translation>Limited coverage: a symbol font or a partial character set.</translation>
    </message>
    <message>
        <source>Licence</source>
        <translation>Licence</translation>
    </message>
    <message>
        <source>Cette police interdit l&apos;intégration dans un PDF ou un fichier livré. À vérifier avant toute livraison client.</source>
        <translation>This font forbids embedding in a PDF or a delivered file. Check before any delivery to a client.</translation>
    </message>
    <message>
        <source>Voir la licence</source>
        <translation>View Licence</translation>
    </message>
    <message>
        <source>Fichier</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Afficher dans le gestionnaire de fichiers</source>
        <translation>Show in File Manager</translation>
    </message>
    <message>
        <source>Nom PostScript</source>
        <translation>PostScript name</translation>
    </message>
    <message>
        <source>Famille</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Fonderie</source>
        <translation>Foundry</translation>
    </message>
    <message>
        <source>Designer</source>
        <translation>Designer</translation>
    </message>
    <message>
        <source>Classement</source>
        <translation>Classification</translation>
    </message>
    <message>
        <source>Graisse</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>Hauteur d&apos;x</source>
        <translation>x-height</translation>
    </message>
    <message>
        <source>Hauteur de capitale</source>
        <translation>Cap height</translation>
    </message>
    <message>
        <source>Ratio x / capitale</source>
        <translation>x / cap ratio</translation>
    </message>
    <message>
        <source>Glyphes</source>
        <translation>Glyphs</translation>
    </message>
    <message>
        <source>Inclinaison</source>
        <translation>Slant</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Taille</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Inactive : visible dans Glyphora seulement</source>
        <translation>Inactive: visible in Glyphora only</translation>
    </message>
    <message>
        <source>Active dans toutes les apps</source>
        <translation>Active in all apps</translation>
    </message>
    <message>
        <source>Dossier surveillé : %1</source>
        <translation>Watched folder: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n graisses</source>
        <translation>
            <numerusform>%n style</numerusform>
            <numerusform>%n styles</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Supporte %n langues</source>
        <translation>
            <numerusform>Supports %n language</numerusform>
            <numerusform>Supports %n languages</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>InspectorTags</name>
    <message>
        <source>Retirer ce tag</source>
        <translation>Remove this tag</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Ajouter un tag (Entrée)</source>
        <translation>Add a tag (Return)</translation>
    </message>
</context>
<context>
    <name>InspectorView</name>
    <message>
        <source>Aucune sélection</source>
        <translation>No selection</translation>
    </message>
    <message>
        <source>Choisissez une police pour voir ses détails.</source>
        <translation>Choose a font to see its details.</translation>
    </message>
</context>
<context>
    <name>LanguagePicker</name>
    <message>
        <source>Doit supporter</source>
        <translation>Must Support</translation>
    </message>
    <message>
        <source>Tout décocher</source>
        <translation>Uncheck All</translation>
    </message>
</context>
<context>
    <name>LibraryManager</name>
    <message numerus="yes">
        <source>%n fichiers déplacés.</source>
        <translation>
            <numerusform>%n file moved.</numerusform>
            <numerusform>%n files moved.</numerusform>
        </translation>
    </message>
    <message>
        <source>Déplacement impossible : %1</source>
        <translation>The move failed: %1</translation>
    </message>
    <message>
        <source>Restauration impossible : %1</source>
        <translation>The restore failed: %1</translation>
    </message>
    <message>
        <source>Restauration %1 / %2 — %3</source>
        <translation>Restoring %1 / %2 — %3</translation>
    </message>
    <message>
        <source>Sauvegarde %1 / %2 — %3</source>
        <translation>Backing up %1 / %2 — %3</translation>
    </message>
    <message>
        <source>Déplacement %1 / %2 — %3</source>
        <translation>Moving %1 / %2 — %3</translation>
    </message>
    <message>
        <source>Terminé</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Une sauvegarde complète a été conservée.</source>
        <translation>A full backup was kept.</translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers déplacés et réactivés.</source>
        <translation>
            <numerusform>%n file moved and reactivated.</numerusform>
            <numerusform>%n files moved and reactivated.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers n&apos;ont pas pu être déplacés : %1.</source>
        <translation>
            <numerusform>%n file could not be moved: %1.</numerusform>
            <numerusform>%n files could not be moved: %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers de police resteront où ils sont : %1.</source>
        <translation>
            <numerusform>%n font file will stay where it is: %1.</numerusform>
            <numerusform>%n font files will stay where they are: %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers remis en place.</source>
        <translation>
            <numerusform>%n file put back.</numerusform>
            <numerusform>%n files put back.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers étaient déjà à leur place.</source>
        <translation>
            <numerusform>%n file was already in place.</numerusform>
            <numerusform>%n files were already in place.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers n&apos;ont pas pu revenir : %1.</source>
        <translation>
            <numerusform>%n file could not come back: %1.</numerusform>
            <numerusform>%n files could not come back: %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n copies sont restées dans la bibliothèque : %1.</source>
        <translation>
            <numerusform>%n copy stayed in the library: %1.</numerusform>
            <numerusform>%n copies stayed in the library: %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers introuvables.</source>
        <translation>
            <numerusform>%n file not found.</numerusform>
            <numerusform>%n files not found.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers ont changé depuis le déplacement (restaurés quand même).</source>
        <translation>
            <numerusform>%n file has changed since the move (restored anyway).</numerusform>
            <numerusform>%n files have changed since the move (restored anyway).</numerusform>
        </translation>
    </message>
    <message>
        <source>Attention : %1. Les changements restent notés dans son journal, repris au prochain démarrage.</source>
        <translation>Warning: %1. The changes stay noted in its journal, taken up at the next start.</translation>
    </message>
    <message>
        <source>Attention : %1.</source>
        <translation>Warning: %1.</translation>
    </message>
    <message>
        <source>« %1 »</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>%1 ; %2</source>
        <translation>%1; %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 et %n autres</source>
        <translation>
            <numerusform>%1 and %n other</numerusform>
            <numerusform>%1 and %n others</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LibraryManagerView</name>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>%1 (première prise en main)</source>
        <translation>%1 (first take-over)</translation>
    </message>
    <message>
        <source>Bibliothèque</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Gérée par Glyphora</source>
        <translation>Managed by Glyphora</translation>
    </message>
    <message>
        <source>Gérée par le système</source>
        <translation>Managed by the system</translation>
    </message>
    <message>
        <source>Registre des déplacements illisible</source>
        <translation>Record of moves unreadable</translation>
    </message>
    <message>
        <source>Le registre des déplacements « %1 » est illisible : Glyphora ne sait plus quels fichiers il a déplacés dans %2, ni où les remettre. Ils y sont toujours, rien n&apos;a été supprimé. Gardez ce fichier : réparé ou remplacé par une copie, il permettra de tout restaurer.</source>
        <translation>The record of moves “%1” is unreadable: Glyphora no longer knows which files it moved into %2, nor where to put them back. They are still there; nothing was deleted. Keep this file: repaired or replaced by a copy, it will let you restore everything.</translation>
    </message>
    <message>
        <source>Ne quittez pas Glyphora pendant l&apos;opération.</source>
        <translation>Don&apos;t quit Glyphora during the operation.</translation>
    </message>
    <message>
        <source>État</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Fichiers gérés</source>
        <translation>Managed files</translation>
    </message>
    <message>
        <source>Taille</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Actives</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Sauvegarde</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Migrée le</source>
        <translation>Migrated on</translation>
    </message>
    <message>
        <source>Activation</source>
        <translation>Activation</translation>
    </message>
    <message>
        <source>Tout activer</source>
        <translation>Activate All</translation>
    </message>
    <message>
        <source>Tout désactiver</source>
        <translation>Deactivate All</translation>
    </message>
    <message>
        <source>Activez une collection depuis la barre latérale pour ne garder que les polices d&apos;un projet. Les polices désactivées restent visibles dans Glyphora, dans « Bibliothèque Glyphora ».</source>
        <translation>Activate a collection from the sidebar to keep only the fonts of one project. Deactivated fonts stay visible in Glyphora, under “Glyphora Library”.</translation>
    </message>
    <message>
        <source>Revenir en arrière</source>
        <translation>Go Back</translation>
    </message>
    <message>
        <source>Remet chaque fichier dans %1 et redonne la main au système.</source>
        <translation>Puts every file back into %1 and hands control back to the system.</translation>
    </message>
    <message>
        <source>Tout restaurer</source>
        <translation>Restore All</translation>
    </message>
    <message>
        <source>Pourquoi déplacer les fichiers ?</source>
        <translation>Why move the files?</translation>
    </message>
    <message>
        <source>Aucun fichier n&apos;est supprimé. Chaque déplacement est journalisé avec son empreinte, et réversible en un clic.</source>
        <translation>No file is deleted. Every move is logged with its fingerprint and can be undone in one click.</translation>
    </message>
    <message>
        <source>Analyse de %1…</source>
        <translation>Analysing %1…</translation>
    </message>
    <message>
        <source>Ce qui serait déplacé</source>
        <translation>What would move</translation>
    </message>
    <message>
        <source>Fichiers</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>Espace libre</source>
        <translation>Free space</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Destination</translation>
    </message>
    <message>
        <source>Voir la liste complète</source>
        <translation>Show the full list</translation>
    </message>
    <message>
        <source>Faire une copie de sauvegarde d&apos;abord</source>
        <translation>Make a backup copy first</translation>
    </message>
    <message>
        <source>%1 supplémentaires. Vivement recommandé.</source>
        <translation>%1 extra. Strongly recommended.</translation>
    </message>
    <message>
        <source>Espace disque insuffisant pour la sauvegarde.</source>
        <translation>Not enough disk space for the backup.</translation>
    </message>
    <message>
        <source>Prendre la main sur la bibliothèque…</source>
        <translation>Take Over the Library…</translation>
    </message>
    <message>
        <source>Les fichiers quittent %1 pour %2. Aucun n&apos;est supprimé, et « Tout restaurer » les remettra exactement à leur place.</source>
        <translation>The files leave %1 for %2. None is deleted, and “Restore All” will put them back exactly where they were.</translation>
    </message>
    <message>
        <source>Déplacer (avec sauvegarde)</source>
        <translation>Move (with Backup)</translation>
    </message>
    <message>
        <source>Déplacer</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Tout remettre dans %1 ?</source>
        <translation>Put everything back into %1?</translation>
    </message>
    <message>
        <source>Chaque fichier retourne à son emplacement d&apos;origine, et son empreinte SHA-256 est vérifiée au passage.</source>
        <translation>Every file returns to its original location, and its SHA-256 fingerprint is checked on the way.</translation>
    </message>
    <message>
        <source>Reste à déplacer</source>
        <translation>Left to Move</translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers de police restent dans %1.</source>
        <translation>
            <numerusform>%n font file is still in %1.</numerusform>
            <numerusform>%n font files are still in %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Le système active automatiquement tout ce qui se trouve dans %1. Vos %n familles apparaissent donc dans le menu de chaque application. En les déplaçant vers un dossier géré, Glyphora peut n&apos;activer que celles dont vous avez besoin.</source>
        <translation>
            <numerusform>The system automatically activates everything in %1, so your %n family appears in every application&apos;s font menu. Moved to a managed folder, Glyphora can activate only the ones you need.</numerusform>
            <numerusform>The system automatically activates everything in %1, so your %n families appear in every application&apos;s font menu. Moved to a managed folder, Glyphora can activate only the ones you need.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>… et %n autres</source>
        <translation>
            <numerusform>… and %n more</numerusform>
            <numerusform>… and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Déplacer %n fichiers de police ?</source>
        <translation>
            <numerusform>Move %n font file?</numerusform>
            <numerusform>Move %n font files?</numerusform>
        </translation>
    </message>
    <message>
        <source>Les applications déjà ouvertes (DaVinci Resolve, par exemple) peuvent demander un redémarrage pour voir les changements.</source>
        <translation>Applications already open (DaVinci Resolve, for example) may need a restart to see the changes.</translation>
    </message>
</context>
<context>
    <name>LibraryMover</name>
    <message>
        <source>impossible de lire %1</source>
        <translation>cannot read %1</translation>
    </message>
    <message>
        <source>la copie de %1 diffère de l&apos;original</source>
        <translation>the copy of %1 differs from the original</translation>
    </message>
    <message>
        <source>Espace disque insuffisant : il faut %1, il reste %2.</source>
        <translation>Not enough disk space: %1 needed, %2 left.</translation>
    </message>
    <message>
        <source>La sauvegarde a échoué : %1. Rien n&apos;a été déplacé.</source>
        <translation>The backup failed: %1. Nothing was moved.</translation>
    </message>
    <message>
        <source>Aucune police à déplacer.</source>
        <translation>No fonts to move.</translation>
    </message>
    <message>
        <source>Le journal des déplacements %1 est illisible et n&apos;a pas pu être mis de côté. Rien n&apos;a été déplacé.</source>
        <translation>The move log %1 is unreadable and could not be set aside. Nothing was moved.</translation>
    </message>
    <message>
        <source>Un déplacement ou une restauration est déjà en cours.</source>
        <translation>A move or a restore is already running.</translation>
    </message>
    <message>
        <source>la corbeille est inutilisable : %1</source>
        <translation>the Trash cannot be used: %1</translation>
    </message>
    <message>
        <source>%1 est hors de la bibliothèque gérée</source>
        <translation>%1 is outside the managed library</translation>
    </message>
    <message>
        <source>%1 n&apos;est pas un fichier rangé par Glyphora dans la bibliothèque gérée</source>
        <translation>%1 is not a file Glyphora keeps in the managed library</translation>
    </message>
    <message>
        <source>%1 est hors du dossier des polices</source>
        <translation>%1 is outside the fonts folder</translation>
    </message>
    <message>
        <source>impossible d&apos;examiner %1</source>
        <translation>cannot examine %1</translation>
    </message>
    <message>
        <source>%1 n&apos;est pas un fichier ordinaire</source>
        <translation>%1 is not a regular file</translation>
    </message>
    <message>
        <source>un autre fichier occupe %1</source>
        <translation>another file occupies %1</translation>
    </message>
    <message>
        <source>« %1 »</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>le registre des déplacements %1 n&apos;a pas pu être enregistré (%2) ; sa version précédente est conservée</source>
        <translation>the move record %1 could not be saved (%2); its previous version is kept</translation>
    </message>
    <message>
        <source>le fichier ne se relit pas tel qu&apos;il a été écrit</source>
        <translation>the file does not read back as it was written</translation>
    </message>
    <message>
        <source>Rien n&apos;a été déplacé : %1.</source>
        <translation>Nothing was moved: %1.</translation>
    </message>
    <message>
        <source>impossible de le lire</source>
        <translation>it cannot be read</translation>
    </message>
    <message>
        <source>il a changé depuis l&apos;analyse</source>
        <translation>it changed since the analysis</translation>
    </message>
    <message>
        <source>impossible de l&apos;examiner</source>
        <translation>it cannot be examined</translation>
    </message>
    <message>
        <source>son nom n&apos;est pas écrit en UTF-8</source>
        <translation>its name is not written in UTF-8</translation>
    </message>
</context>
<context>
    <name>LibraryPrompts</name>
    <message>
        <source>La collection garde ces critères et se met à jour quand votre bibliothèque change : %1.</source>
        <translation>The collection keeps these criteria and updates whenever your library changes: %1.</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Nouveau tag</source>
        <translation>New Tag</translation>
    </message>
    <message>
        <source>Nom du tag</source>
        <translation>Tag name</translation>
    </message>
    <message>
        <source>Ajouter</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Enregistrer comme collection intelligente</source>
        <translation>Save as Smart Collection</translation>
    </message>
    <message>
        <source>Nom</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Enregistrer</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>LibrarySearchField</name>
    <message>
        <source>Rechercher une police</source>
        <translation>Search for a font</translation>
    </message>
    <message>
        <source>Filtre la bibliothèque pendant la frappe (Ctrl+F).</source>
        <translation>Filters the library as you type (Ctrl+F).</translation>
    </message>
</context>
<context>
    <name>LibraryState</name>
    <message>
        <source>« %1 » est toujours surveillé : il n'a pas pu être retiré de la liste enregistrée.</source>
        <translation>“%1” is still watched: it could not be removed from the saved list.</translation>
    </message>
    <message>
        <source>« %1 » ne s&apos;active pas automatiquement : le changement n&apos;a pas pu être enregistré.</source>
        <translation>“%1” is not activated automatically: the change could not be saved.</translation>
    </message>
    <message>
        <source>« %1 » s&apos;active toujours automatiquement : le changement n&apos;a pas pu être enregistré.</source>
        <translation>“%1” is still activated automatically: the change could not be saved.</translation>
    </message>
    <message>
        <source>Reprise du déplacement interrompu impossible : %1</source>
        <translation>Could not finish the interrupted move: %1</translation>
    </message>
    <message>
        <source>Chargement de la bibliothèque interrompu : %1</source>
        <translation>Loading the library stopped: %1</translation>
    </message>
    <message>
        <source>Les dossiers de polices ne sont pas surveillés : %1</source>
        <translation>The font folders are not being watched: %1</translation>
    </message>
    <message>
        <source>Mise à jour de la bibliothèque impossible : %1</source>
        <translation>Could not update the library: %1</translation>
    </message>
    <message>
        <source>Lecture des dossiers surveillés…</source>
        <translation>Reading watched folders…</translation>
    </message>
    <message>
        <source>Lecture de l&apos;index…</source>
        <translation>Reading the index…</translation>
    </message>
    <message>
        <source>Vérification de la bibliothèque…</source>
        <translation>Checking the library…</translation>
    </message>
    <message>
        <source>Analyse %1 / %2</source>
        <translation>Analysing %1 / %2</translation>
    </message>
    <message>
        <source>Enregistrement…</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <source>Activation incomplète : %1</source>
        <translation>Activation incomplete: %1</translation>
    </message>
    <message>
        <source>%1
Les favoris, collections, tags et collections intelligentes ne pourront pas être enregistrés.</source>
        <translation>%1
Favourites, collections, tags and smart collections cannot be saved.</translation>
    </message>
    <message>
        <source>« %1 » surveillé : aucune police à afficher.</source>
        <translation>“%1” watched: no font to show.</translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers non affichés : copies de polices déjà installées.</source>
        <translation>
            <numerusform>%n file not shown: a copy of a font already installed.</numerusform>
            <numerusform>%n files not shown: copies of fonts already installed.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>« %1 » surveillé : %n fichiers de police, visibles dans Glyphora sans être installés.</source>
        <translation>
            <numerusform>“%1” watched: %n font file, visible in Glyphora without being installed.</numerusform>
            <numerusform>“%1” watched: %n font files, visible in Glyphora without being installed.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers n&apos;ont pas pu être lus.</source>
        <translation>
            <numerusform>%n file could not be read.</numerusform>
            <numerusform>%n files could not be read.</numerusform>
        </translation>
    </message>
    <message>
        <source>« %1 » surveillé : aucune police utilisable.</source>
        <translation>“%1” watched: no usable font.</translation>
    </message>
    <message numerus="yes">
        <source>Analyse de %n graisses…</source>
        <translation>
            <numerusform>Analysing %n style…</numerusform>
            <numerusform>Analysing %n styles…</numerusform>
        </translation>
    </message>
    <message>
        <source>« %1 »</source>
        <translation>“%1”</translation>
    </message>
    <message numerus="yes">
        <source>Il couvre désormais les %n dossiers surveillés %1, qui ne sont plus listés à part.</source>
        <translation>
            <numerusform>It now covers the watched folder %1, which is no longer listed on its own.</numerusform>
            <numerusform>It now covers the %n watched folders %1, which are no longer listed on their own.</numerusform>
        </translation>
    </message>
    <message>
        <source>Nouveaux fichiers dans « %1 » : %2</source>
        <translation>New files in “%1”: %2</translation>
    </message>
</context>
<context>
    <name>MainToolbar</name>
    <message>
        <source>Identifier</source>
        <translation>Identify</translation>
    </message>
    <message>
        <source>Identifier une police</source>
        <translation>Identify a font</translation>
    </message>
    <message>
        <source>À partir d&apos;une image (Ctrl+Maj+I). Vous pouvez aussi déposer une image sur la fenêtre.</source>
        <translation>From an image (Ctrl+Shift+I). You can also drop an image on the window.</translation>
    </message>
    <message>
        <source>Inspecteur</source>
        <translation>Inspector</translation>
    </message>
    <message>
        <source>Affiche ou masque les détails de la police sélectionnée.</source>
        <translation>Shows or hides the details of the selected font.</translation>
    </message>
    <message>
        <source>Taille d&apos;aperçu</source>
        <translation>Preview size</translation>
    </message>
    <message>
        <source>Actif : ↑ ↓ changent la police dans votre document, en direct. Échap ou un clic pour arrêter.</source>
        <translation>Active: ↑ ↓ change the font in your document, live. Esc or a click to stop.</translation>
    </message>
    <message>
        <source>Sélectionnez du texte dans %1, cliquez ici, puis faites défiler les polices avec ↑ ↓ : elles s&apos;appliquent en direct.</source>
        <translation>Select text in %1, click here, then scroll through the fonts with ↑ ↓: they apply live.</translation>
    </message>
    <message>
        <source>Font Shuffle</source>
        <translation>Font Shuffle</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Fichier</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Quitter</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Présentation</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Affichage</source>
        <translation>View Mode</translation>
    </message>
    <message>
        <source>Reconstruire l&apos;index</source>
        <translation>Rebuild Index</translation>
    </message>
    <message>
        <source>Surveiller un dossier de polices…</source>
        <translation>Watch a Font Folder…</translation>
    </message>
    <message>
        <source>Exporter une planche de spécimen…</source>
        <translation>Export a Specimen Sheet…</translation>
    </message>
    <message>
        <source>Exporter toutes les polices visibles…</source>
        <translation>Export All Visible Fonts…</translation>
    </message>
    <message>
        <source>Gérer la bibliothèque…</source>
        <translation>Manage Library…</translation>
    </message>
    <message>
        <source>Identifier une police depuis une image…</source>
        <translation>Identify a Font from an Image…</translation>
    </message>
</context>
<context>
    <name>MenuBarPicker</name>
    <message>
        <source>Chercher une police</source>
        <translation>Search for a font</translation>
    </message>
    <message>
        <source>Ouvrir Glyphora</source>
        <translation>Open Glyphora</translation>
    </message>
    <message>
        <source>Quitter</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Aucun favori ni police récente.</source>
        <translation>No favourites or recent fonts.</translation>
    </message>
    <message>
        <source>Aucune police ne correspond.</source>
        <translation>No font matches.</translation>
    </message>
    <message>
        <source>Cliquez pour appliquer dans %1.</source>
        <translation>Click to apply in %1.</translation>
    </message>
    <message>
        <source>Aucune application compatible lancée.</source>
        <translation>No compatible application running.</translation>
    </message>
    <message>
        <source>Application…</source>
        <translation>Applying…</translation>
    </message>
</context>
<context>
    <name>Notices</name>
    <message>
        <source>Modification non enregistrée : %1</source>
        <translation>Change not saved: %1</translation>
    </message>
    <message>
        <source>Le fichier « %1 » était illisible : il a été mis de côté sous « %2 ».</source>
        <translation>The file “%1” was unreadable: it was set aside as “%2”.</translation>
    </message>
    <message>
        <source>Le fichier « %1 » est illisible et n&apos;a pas pu être mis de côté.</source>
        <translation>The file “%1” is unreadable and could not be set aside.</translation>
    </message>
    <message>
        <source>« %1 » n&apos;est pas un fichier ordinaire : son dossier est laissé de côté pour que les polices se chargent.</source>
        <translation>“%1” is not a regular file: its folder is left out so that the fonts load.</translation>
    </message>
    <message numerus="yes">
        <source>%n dossiers sont laissés de côté pour que les polices se chargent, car ils contiennent autre chose que des fichiers ordinaires : %1.</source>
        <translation>
            <numerusform>%n folder is left out so that the fonts load, because it holds something other than regular files: %1.</numerusform>
            <numerusform>%n folders are left out so that the fonts load, because they hold something other than regular files: %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n dossiers laissés de côté sont de nouveau lus : %1.</source>
        <translation>
            <numerusform>%n folder left out is read again: %1.</numerusform>
            <numerusform>%n folders left out are read again: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>« %1 »</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>L&apos;index était endommagé ou illisible : il a été mis de côté sous « %1 » et un nouvel index a été construit. Les favoris, collections et tags qu&apos;il contenait n&apos;y sont plus.</source>
        <translation>The index was damaged or unreadable: it was set aside as “%1” and a new index was built. The favourites, collections and tags it held are not in the new one.</translation>
    </message>
</context>
<context>
    <name>OpenTypeFeatureCatalog</name>
    <message>
        <source>Ligatures</source>
        <translation>Ligatures</translation>
    </message>
    <message>
        <source>Ligatures courantes</source>
        <translation>Common Ligatures</translation>
    </message>
    <message>
        <source>Sans ligatures courantes</source>
        <translation>No Common Ligatures</translation>
    </message>
    <message>
        <source>Ligatures rares</source>
        <translation>Rare Ligatures</translation>
    </message>
    <message>
        <source>Sans ligatures rares</source>
        <translation>No Rare Ligatures</translation>
    </message>
    <message>
        <source>Ligatures contextuelles</source>
        <translation>Contextual Ligatures</translation>
    </message>
    <message>
        <source>Sans ligatures contextuelles</source>
        <translation>No Contextual Ligatures</translation>
    </message>
    <message>
        <source>Ligatures historiques</source>
        <translation>Historical Ligatures</translation>
    </message>
    <message>
        <source>Sans ligatures historiques</source>
        <translation>No Historical Ligatures</translation>
    </message>
    <message>
        <source>Espacement des chiffres</source>
        <translation>Number Spacing</translation>
    </message>
    <message>
        <source>Chiffres à chasse fixe</source>
        <translation>Monospaced Numbers</translation>
    </message>
    <message>
        <source>Chiffres proportionnels</source>
        <translation>Proportional Numbers</translation>
    </message>
    <message>
        <source>Position verticale</source>
        <translation>Vertical Position</translation>
    </message>
    <message>
        <source>Position normale</source>
        <translation>Normal Position</translation>
    </message>
    <message>
        <source>Exposants</source>
        <translation>Superiors</translation>
    </message>
    <message>
        <source>Indices</source>
        <translation>Inferiors</translation>
    </message>
    <message>
        <source>Ordinaux</source>
        <translation>Ordinals</translation>
    </message>
    <message>
        <source>Indices scientifiques</source>
        <translation>Scientific Inferiors</translation>
    </message>
    <message>
        <source>Fractions</source>
        <translation>Fractions</translation>
    </message>
    <message>
        <source>Pas de fractions</source>
        <translation>No Fractions</translation>
    </message>
    <message>
        <source>Fractions verticales</source>
        <translation>Vertical Fractions</translation>
    </message>
    <message>
        <source>Fractions diagonales</source>
        <translation>Diagonal Fractions</translation>
    </message>
    <message>
        <source>Extras typographiques</source>
        <translation>Typographic Extras</translation>
    </message>
    <message>
        <source>Zéro barré</source>
        <translation>Slashed Zero</translation>
    </message>
    <message>
        <source>Zéro sans barre</source>
        <translation>Plain Zero</translation>
    </message>
    <message>
        <source>Options de style</source>
        <translation>Style Options</translation>
    </message>
    <message>
        <source>Aucune option de style</source>
        <translation>No Style Options</translation>
    </message>
    <message>
        <source>Capitales de titrage</source>
        <translation>Titling Capitals</translation>
    </message>
    <message>
        <source>Casse des chiffres</source>
        <translation>Number Case</translation>
    </message>
    <message>
        <source>Chiffres bas de casse</source>
        <translation>Lower Case Numbers</translation>
    </message>
    <message>
        <source>Chiffres alignés</source>
        <translation>Upper Case Numbers</translation>
    </message>
    <message>
        <source>Espacement du texte</source>
        <translation>Text Spacing</translation>
    </message>
    <message>
        <source>Proportionnel</source>
        <translation>Proportional</translation>
    </message>
    <message>
        <source>Chasse fixe</source>
        <translation>Monospaced</translation>
    </message>
    <message>
        <source>Demi-chasse</source>
        <translation>Half-width</translation>
    </message>
    <message>
        <source>Tiers de chasse</source>
        <translation>Third-width</translation>
    </message>
    <message>
        <source>Quart de chasse</source>
        <translation>Quarter-width</translation>
    </message>
    <message>
        <source>Proportionnel secondaire</source>
        <translation>Alternate Proportional</translation>
    </message>
    <message>
        <source>Demi-chasse secondaire</source>
        <translation>Alternate Half-width</translation>
    </message>
    <message>
        <source>Disposition sensible à la casse</source>
        <translation>Case-Sensitive Layout</translation>
    </message>
    <message>
        <source>Formes sensibles à la casse</source>
        <translation>Case-Sensitive Forms</translation>
    </message>
    <message>
        <source>Sans formes sensibles à la casse</source>
        <translation>No Case-Sensitive Forms</translation>
    </message>
    <message>
        <source>Espacement des capitales</source>
        <translation>Capital Spacing</translation>
    </message>
    <message>
        <source>Sans espacement des capitales</source>
        <translation>No Capital Spacing</translation>
    </message>
    <message>
        <source>Variantes contextuelles</source>
        <translation>Contextual Alternates</translation>
    </message>
    <message>
        <source>Sans variantes contextuelles</source>
        <translation>No Contextual Alternates</translation>
    </message>
    <message>
        <source>Lettres ornées</source>
        <translation>Swash Alternates</translation>
    </message>
    <message>
        <source>Sans lettres ornées</source>
        <translation>No Swash Alternates</translation>
    </message>
    <message>
        <source>Lettres ornées contextuelles</source>
        <translation>Contextual Swash Alternates</translation>
    </message>
    <message>
        <source>Sans lettres ornées contextuelles</source>
        <translation>No Contextual Swash Alternates</translation>
    </message>
    <message>
        <source>Bas de casse</source>
        <translation>Lower Case</translation>
    </message>
    <message>
        <source>Bas de casse normal</source>
        <translation>Default Lower Case</translation>
    </message>
    <message>
        <source>Petites capitales</source>
        <translation>Small Capitals</translation>
    </message>
    <message>
        <source>Petites capitales réduites</source>
        <translation>Petite Capitals</translation>
    </message>
    <message>
        <source>Capitales</source>
        <translation>Upper Case</translation>
    </message>
    <message>
        <source>Capitales normales</source>
        <translation>Default Upper Case</translation>
    </message>
    <message>
        <source>Capitales en petites capitales</source>
        <translation>Capitals to Small Capitals</translation>
    </message>
    <message>
        <source>Capitales en petites capitales réduites</source>
        <translation>Capitals to Petite Capitals</translation>
    </message>
    <message>
        <source>Variantes stylistiques</source>
        <translation>Stylistic Alternates</translation>
    </message>
    <message>
        <source>Ornements</source>
        <translation>Ornaments</translation>
    </message>
    <message>
        <source>Variantes d&apos;annotation</source>
        <translation>Annotation Alternates</translation>
    </message>
    <message>
        <source>Formes historiques</source>
        <translation>Historical Forms</translation>
    </message>
    <message>
        <source>Variantes aléatoires</source>
        <translation>Randomised Alternates</translation>
    </message>
    <message>
        <source>Grec mathématique</source>
        <translation>Mathematical Greek</translation>
    </message>
    <message>
        <source>Numérateurs</source>
        <translation>Numerators</translation>
    </message>
    <message>
        <source>Dénominateurs</source>
        <translation>Denominators</translation>
    </message>
    <message>
        <source>Unicase</source>
        <translation>Unicase</translation>
    </message>
    <message>
        <source>Jeux stylistiques</source>
        <translation>Stylistic Sets</translation>
    </message>
    <message>
        <source>Jeu stylistique %1</source>
        <translation>Stylistic Set %1</translation>
    </message>
    <message>
        <source>%1 (désactivé)</source>
        <translation>%1 (off)</translation>
    </message>
    <message>
        <source>Variante de caractère %1</source>
        <translation>Character Variant %1</translation>
    </message>
    <message>
        <source>Désactivée</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Activée</source>
        <translation>On</translation>
    </message>
</context>
<context>
    <name>OpenTypeFeatures</name>
    <message>
        <source>Fonctionnalité %1</source>
        <translation>Feature %1</translation>
    </message>
    <message>
        <source>Option %1</source>
        <translation>Option %1</translation>
    </message>
</context>
<context>
    <name>OpenTypePanel</name>
    <message>
        <source>Lecture des fonctionnalités impossible : %1</source>
        <translation>Could not read the features: %1</translation>
    </message>
    <message>
        <source>défaut</source>
        <translation>default</translation>
    </message>
    <message>
        <source>OpenType</source>
        <translation>OpenType</translation>
    </message>
    <message>
        <source>Lecture des fonctionnalités…</source>
        <translation>Reading features…</translation>
    </message>
    <message>
        <source>Cette police ne déclare aucune fonctionnalité OpenType.</source>
        <translation>This font declares no OpenType features.</translation>
    </message>
    <message>
        <source>Tout réinitialiser</source>
        <translation>Reset All</translation>
    </message>
</context>
<context>
    <name>PreviewTextField</name>
    <message>
        <source>Français</source>
        <translation>French</translation>
    </message>
    <message>
        <source>Anglais</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Chiffres</source>
        <translation>Numbers</translation>
    </message>
    <message>
        <source>Accents</source>
        <translation>Accents</translation>
    </message>
    <message>
        <source>Texte d&apos;aperçu</source>
        <translation>Preview text</translation>
    </message>
    <message>
        <source>Le texte affiché dans chaque police. Tapez le vôtre : Glyphora le garde.</source>
        <translation>The text shown in every font. Type your own: Glyphora keeps it.</translation>
    </message>
    <message>
        <source>Textes prédéfinis</source>
        <translation>Preset texts</translation>
    </message>
    <message>
        <source>Glyphora, français, anglais, chiffres, accents ou votre texte personnalisé.</source>
        <translation>Glyphora, French, English, numbers, accents or your custom text.</translation>
    </message>
    <message>
        <source>Nom de la police</source>
        <translation>Font name</translation>
    </message>
    <message>
        <source>Affiche le nom de chaque police dans sa propre typographie</source>
        <translation>Shows each font&apos;s name in its own typeface</translation>
    </message>
    <message>
        <source>Personnalisé</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Tapez votre texte dans le champ : Glyphora le garde ici.</source>
        <translation>Type your text in the field: Glyphora keeps it here.</translation>
    </message>
    <message>
        <source>Personnalisé : %1</source>
        <translation>Custom: %1</translation>
    </message>
</context>
<context>
    <name>ProcessFontRegistry</name>
    <message>
        <source>Le fichier « %1 » est introuvable.</source>
        <translation>The file “%1” cannot be found.</translation>
    </message>
    <message>
        <source>Le fichier « %1 » n&apos;est pas une police lisible.</source>
        <translation>The file “%1” is not a readable font.</translation>
    </message>
    <message>
        <source>« %1 » n&apos;est pas un fichier ordinaire.</source>
        <translation>“%1” is not a regular file.</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Lancement impossible : %1</source>
        <translation>Cannot launch: %1</translation>
    </message>
    <message>
        <source>Resolve n&apos;a pas répondu en %1 s.</source>
        <translation>Resolve did not answer within %1 s.</translation>
    </message>
    <message>
        <source>Le script Resolve n&apos;a rien renvoyé.</source>
        <translation>The Resolve script returned nothing.</translation>
    </message>
</context>
<context>
    <name>RecordFace</name>
    <message>
        <source>Le fichier « %1 » ne se lit plus.</source>
        <translation>The file “%1” no longer reads.</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>ce n&apos;est pas un fichier ordinaire</source>
        <translation>it is not a regular file</translation>
    </message>
</context>
<context>
    <name>ScriptCoverage</name>
    <message>
        <source>Latin de base</source>
        <translation>Basic Latin</translation>
    </message>
    <message>
        <source>Français</source>
        <translation>French</translation>
    </message>
    <message>
        <source>Allemand</source>
        <translation>German</translation>
    </message>
    <message>
        <source>Espagnol</source>
        <translation>Spanish</translation>
    </message>
    <message>
        <source>Portugais</source>
        <translation>Portuguese</translation>
    </message>
    <message>
        <source>Italien</source>
        <translation>Italian</translation>
    </message>
    <message>
        <source>Scandinave</source>
        <translation>Nordic</translation>
    </message>
    <message>
        <source>Polonais</source>
        <translation>Polish</translation>
    </message>
    <message>
        <source>Tchèque</source>
        <translation>Czech</translation>
    </message>
    <message>
        <source>Hongrois</source>
        <translation>Hungarian</translation>
    </message>
    <message>
        <source>Roumain</source>
        <translation>Romanian</translation>
    </message>
    <message>
        <source>Turc</source>
        <translation>Turkish</translation>
    </message>
    <message>
        <source>Vietnamien</source>
        <translation>Vietnamese</translation>
    </message>
    <message>
        <source>Balte</source>
        <translation>Baltic</translation>
    </message>
    <message>
        <source>Cyrillique</source>
        <translation>Cyrillic</translation>
    </message>
    <message>
        <source>Grec</source>
        <translation>Greek</translation>
    </message>
    <message>
        <source>Arabe</source>
        <translation>Arabic</translation>
    </message>
    <message>
        <source>Hébreu</source>
        <translation>Hebrew</translation>
    </message>
    <message>
        <source>Devanagari</source>
        <translation>Devanagari</translation>
    </message>
    <message>
        <source>Thaï</source>
        <translation>Thai</translation>
    </message>
    <message>
        <source>Japonais (kana)</source>
        <translation>Japanese (kana)</translation>
    </message>
    <message>
        <source>Coréen (hangul)</source>
        <translation>Korean (Hangul)</translation>
    </message>
    <message>
        <source>Chinois</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>Ponctuation fine</source>
        <translation>Fine punctuation</translation>
    </message>
    <message>
        <source>Devises</source>
        <translation>Currencies</translation>
    </message>
    <message>
        <source>Maths</source>
        <translation>Maths</translation>
    </message>
    <message>
        <source>Flèches</source>
        <translation>Arrows</translation>
    </message>
    <message>
        <source>Fractions</source>
        <translation>Fractions</translation>
    </message>
    <message>
        <source>Ligatures</source>
        <translation>Ligatures</translation>
    </message>
    <message>
        <source>Tamoul</source>
        <translation>Tamil</translation>
    </message>
    <message>
        <source>Bengali</source>
        <translation>Bengali</translation>
    </message>
    <message>
        <source>Gujarati</source>
        <translation>Gujarati</translation>
    </message>
    <message>
        <source>Télougou</source>
        <translation>Telugu</translation>
    </message>
    <message>
        <source>Kannada</source>
        <translation>Kannada</translation>
    </message>
    <message>
        <source>Malayalam</source>
        <translation>Malayalam</translation>
    </message>
    <message>
        <source>Gurmukhi</source>
        <translation>Gurmukhi</translation>
    </message>
    <message>
        <source>Cingalais</source>
        <translation>Sinhala</translation>
    </message>
    <message>
        <source>Arménien</source>
        <translation>Armenian</translation>
    </message>
    <message>
        <source>Géorgien</source>
        <translation>Georgian</translation>
    </message>
    <message>
        <source>Odia</source>
        <translation>Odia</translation>
    </message>
    <message>
        <source>Birman</source>
        <translation>Burmese</translation>
    </message>
    <message>
        <source>Lao</source>
        <translation>Lao</translation>
    </message>
    <message>
        <source>Khmer</source>
        <translation>Khmer</translation>
    </message>
    <message>
        <source>Latin</source>
        <translation>Latin</translation>
    </message>
    <message>
        <source>Écritures</source>
        <translation>Scripts</translation>
    </message>
    <message>
        <source>Typographie</source>
        <translation>Typography</translation>
    </message>
</context>
<context>
    <name>SelectableText</name>
    <message>
        <source>Copier</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Tout sélectionner</source>
        <translation>Select All</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Les réglages n&apos;ont pas pu être enregistrés dans « %1 » : %2. Le fichier garde les réglages précédents.</source>
        <translation>The settings could not be saved to “%1”: %2. The file keeps the previous settings.</translation>
    </message>
    <message>
        <source>Les réglages ne sont peut-être pas enregistrés dans « %1 » : %2.</source>
        <translation>The settings may not be saved to “%1”: %2.</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>Général</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Applications</source>
        <translation>Applications</translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message>
        <source>Tout activer</source>
        <translation>Activate All</translation>
    </message>
    <message>
        <source>Tout désactiver</source>
        <translation>Deactivate All</translation>
    </message>
    <message>
        <source>Activation automatique</source>
        <translation>Automatic Activation</translation>
    </message>
    <message>
        <source>Afficher dans le gestionnaire de fichiers</source>
        <translation>Show in File Manager</translation>
    </message>
    <message>
        <source>Ne plus surveiller…</source>
        <translation>Stop Watching…</translation>
    </message>
    <message>
        <source>Activer ces polices</source>
        <translation>Activate These Fonts</translation>
    </message>
    <message>
        <source>Désactiver ces polices</source>
        <translation>Deactivate These Fonts</translation>
    </message>
    <message>
        <source>Renommer…</source>
        <translation>Rename…</translation>
    </message>
    <message>
        <source>Supprimer</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Remplacer par les filtres actuels</source>
        <translation>Replace with Current Filters</translation>
    </message>
    <message>
        <source>Supprimer le tag</source>
        <translation>Delete Tag</translation>
    </message>
    <message>
        <source>Nouvelle collection</source>
        <translation>New Collection</translation>
    </message>
    <message>
        <source>Nom</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Créer</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Renommer</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Ne plus surveiller « %1 » ?</source>
        <translation>Stop watching “%1”?</translation>
    </message>
    <message>
        <source>Ses polices actives seront désactivées et disparaîtront de Glyphora. Aucun fichier n&apos;est supprimé ni déplacé.</source>
        <translation>Its active fonts will be deactivated and will disappear from Glyphora. No file is deleted or moved.</translation>
    </message>
    <message>
        <source>Ne plus surveiller</source>
        <translation>Stop Watching</translation>
    </message>
</context>
<context>
    <name>SidebarModel</name>
    <message>
        <source>Bibliothèque</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>Toutes les polices</source>
        <translation>All Fonts</translation>
    </message>
    <message>
        <source>Favoris</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>Récentes</source>
        <translation>Recent</translation>
    </message>
    <message>
        <source>Sources</source>
        <translation>Sources</translation>
    </message>
    <message>
        <source>Dossiers surveillés</source>
        <translation>Watched Folders</translation>
    </message>
    <message>
        <source>Surveiller un dossier de polices…</source>
        <translation>Watch a Font Folder…</translation>
    </message>
    <message>
        <source>Classement</source>
        <translation>Classification</translation>
    </message>
    <message>
        <source>Techniques</source>
        <translation>Technical</translation>
    </message>
    <message>
        <source>Variables</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>Polices couleur</source>
        <translation>Colour Fonts</translation>
    </message>
    <message>
        <source>Doublons et conflits</source>
        <translation>Duplicates and Conflicts</translation>
    </message>
    <message>
        <source>Collections intelligentes</source>
        <translation>Smart Collections</translation>
    </message>
    <message>
        <source>Collections</source>
        <translation>Collections</translation>
    </message>
    <message>
        <source>Nouvelle collection</source>
        <translation>New Collection</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Bibliothèque Glyphora</source>
        <translation>Glyphora Library</translation>
    </message>
    <message>
        <source>Dossier introuvable : %1</source>
        <translation>Folder not found: %1</translation>
    </message>
</context>
<context>
    <name>SimilarFontRow</name>
    <message>
        <source>%1 %</source>
        <translation>%1%</translation>
    </message>
</context>
<context>
    <name>SimilarFontsPanel</name>
    <message>
        <source>Polices similaires</source>
        <translation>Similar Fonts</translation>
    </message>
    <message>
        <source>Analyse visuelle de la bibliothèque…</source>
        <translation>Analysing the library visually…</translation>
    </message>
    <message>
        <source>Glyphora compare les polices en analysant le dessin réel de leurs glyphes.</source>
        <translation>Glyphora compares fonts by analysing the actual drawing of their glyphs.</translation>
    </message>
    <message>
        <source>Analyser ma bibliothèque</source>
        <translation>Analyse My Library</translation>
    </message>
    <message>
        <source>Aucune correspondance trouvée.</source>
        <translation>No match found.</translation>
    </message>
    <message>
        <source>Écarter les polices non latines</source>
        <translation>Leave out non-Latin fonts</translation>
    </message>
    <message>
        <source>Écritures non latines</source>
        <translation>Non-Latin scripts</translation>
    </message>
    <message>
        <source>Les polices arabes, indiennes ou asiatiques ont souvent un latin générique qui remonte à tort dans les résultats.</source>
        <translation>Arabic, Indic or Asian fonts often carry a generic Latin that wrongly rises in the results.</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>Glyphora ne peut pas prendre son verrou « %1 » (%2) : un deuxième Glyphora ouvert sur la même bibliothèque ne serait pas remarqué.</source>
        <translation>Glyphora cannot take its lock “%1” (%2): a second Glyphora opened on the same library would go unnoticed.</translation>
    </message>
    <message>
        <source>le dossier ne peut pas être créé</source>
        <translation>the folder cannot be created</translation>
    </message>
    <message>
        <source>Glyphora est déjà ouvert sur cette bibliothèque (processus %1), mais ne répond pas. Attendez qu&apos;il réponde ou fermez-le, puis relancez Glyphora. Il tient le verrou « %2 ».</source>
        <translation>Glyphora is already running on this library (process %1), but does not answer. Wait until it answers or close it, then start Glyphora again. It holds the lock “%2”.</translation>
    </message>
    <message>
        <source>d&apos;autres lancements le prennent en même temps</source>
        <translation>other launches are taking it at the same time</translation>
    </message>
    <message>
        <source>autre chose qu&apos;un fichier porte ce nom et ne peut pas être mis de côté</source>
        <translation>something other than a file has that name and cannot be moved aside</translation>
    </message>
</context>
<context>
    <name>SpecimenExportWindow</name>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message numerus="yes">
        <source>Exportation de %n familles vers « %1 »…</source>
        <translation>
            <numerusform>Exporting %n family to “%1”…</numerusform>
            <numerusform>Exporting %n families to “%1”…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SpecimenExporter</name>
    <message>
        <source>%1 — spécimen</source>
        <translation>%1 — specimen</translation>
    </message>
    <message>
        <source>CASCADE</source>
        <translation>WATERFALL</translation>
    </message>
    <message>
        <source>JEU DE CARACTÈRES</source>
        <translation>CHARACTER SET</translation>
    </message>
    <message>
        <source>GRAISSES</source>
        <translation>STYLES</translation>
    </message>
    <message numerus="yes">
        <source>%n graisses</source>
        <translation>
            <numerusform>%n style</numerusform>
            <numerusform>%n styles</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n langues</source>
        <translation>
            <numerusform>%n language</numerusform>
            <numerusform>%n languages</numerusform>
        </translation>
    </message>
    <message>
        <source>aucune famille à exporter</source>
        <translation>no family to export</translation>
    </message>
    <message>
        <source>le document PDF n&apos;a pas pu être dessiné</source>
        <translation>the PDF document could not be drawn</translation>
    </message>
    <message>
        <source>mémoire insuffisante pour l&apos;image</source>
        <translation>not enough memory for the image</translation>
    </message>
    <message numerus="yes">
        <source>Spécimen — %n familles</source>
        <translation>
            <numerusform>Specimen — %n family</numerusform>
            <numerusform>Specimen — %n families</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n graisses ne tiennent pas sur cette page.</source>
        <translation>
            <numerusform>%n style does not fit on this page.</numerusform>
            <numerusform>%n styles do not fit on this page.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SpecimenSavePanel</name>
    <message>
        <source>Enregistrer la planche de spécimen</source>
        <translation>Save the Specimen Sheet</translation>
    </message>
    <message>
        <source>Document PDF (*.pdf)</source>
        <translation>PDF document (*.pdf)</translation>
    </message>
    <message>
        <source>Image PNG (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>Enregistrement impossible</source>
        <translation>Cannot save</translation>
    </message>
    <message>
        <source>La planche de spécimen n&apos;a pas pu être enregistrée dans « %1 » : %2</source>
        <translation>The specimen sheet could not be saved to “%1”: %2</translation>
    </message>
    <message>
        <source>Planche de spécimen enregistrée : %1</source>
        <translation>Specimen sheet saved: %1</translation>
    </message>
    <message>
        <source>Planche de spécimen enregistrée : %1 (aucun gestionnaire de fichiers n&apos;a pu l&apos;afficher)</source>
        <translation>Specimen sheet saved: %1 (no file manager could show it)</translation>
    </message>
</context>
<context>
    <name>Stepping</name>
    <message>
        <source>« %1 » n&apos;est pas installée : installez-la pour l&apos;appliquer.</source>
        <translation>“%1” is not installed: install it to apply it.</translation>
    </message>
</context>
<context>
    <name>TagMenu</name>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Nouveau tag…</source>
        <translation>New tag…</translation>
    </message>
</context>
<context>
    <name>TesseractRecognizer</name>
    <message>
        <source>La reconnaissance de texte n&apos;est pas disponible : la bibliothèque de Tesseract est introuvable.</source>
        <translation>Text recognition is not available: Tesseract&apos;s library cannot be found.</translation>
    </message>
    <message>
        <source>La reconnaissance de texte n&apos;est pas disponible : les données de Tesseract sont introuvables.</source>
        <translation>Text recognition is not available: Tesseract&apos;s data cannot be found.</translation>
    </message>
    <message>
        <source>La reconnaissance de texte n&apos;a pas pu lire l&apos;image.</source>
        <translation>Text recognition could not read the image.</translation>
    </message>
    <message>
        <source>La reconnaissance de texte a échoué.</source>
        <translation>Text recognition failed.</translation>
    </message>
</context>
<context>
    <name>Trash</name>
    <message>
        <source>« %1 » est un lien symbolique</source>
        <translation>“%1” is a symbolic link</translation>
    </message>
    <message>
        <source>« %1 » n&apos;est pas un dossier</source>
        <translation>“%1” is not a folder</translation>
    </message>
    <message>
        <source>« %1 » appartient à un autre utilisateur</source>
        <translation>“%1” belongs to another user</translation>
    </message>
</context>
<context>
    <name>UpdateController</name>
    <message>
        <source>l&apos;adresse du flux n&apos;est pas une adresse https (%1).</source>
        <translation>the feed address is not an https address (%1).</translation>
    </message>
    <message>
        <source>le serveur des mises à jour a répondu %1.</source>
        <translation>the update server answered %1.</translation>
    </message>
    <message>
        <source>le serveur des mises à jour</source>
        <translation>the update server</translation>
    </message>
</context>
<context>
    <name>UpdateFeed</name>
    <message>
        <source>le flux des mises à jour est illisible.</source>
        <translation>the update feed cannot be read.</translation>
    </message>
    <message>
        <source>le flux des mises à jour ne donne aucune version lisible.</source>
        <translation>the update feed gives no readable version.</translation>
    </message>
</context>
<context>
    <name>UpdateWindow</name>
    <message>
        <source>Ouvrir la page de la version</source>
        <translation>Open the Release Page</translation>
    </message>
    <message>
        <source>Plus tard</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Glyphora %1 est disponible (vous avez %2).</source>
        <translation>Glyphora %1 is available (you have %2).</translation>
    </message>
    <message>
        <source>Glyphora est à jour.</source>
        <translation>Glyphora is up to date.</translation>
    </message>
    <message>
        <source>La recherche de mises à jour a échoué : %1</source>
        <translation>Checking for updates failed: %1</translation>
    </message>
</context>
<context>
    <name>UserFontRegistry</name>
    <message>
        <source>Le fichier « %1 » est introuvable.</source>
        <translation>The file “%1” cannot be found.</translation>
    </message>
    <message>
        <source>Le fichier « %1 » n&apos;est pas une police lisible.</source>
        <translation>The file “%1” is not a readable font.</translation>
    </message>
    <message>
        <source>Impossible de créer le lien d&apos;activation de « %1 ».</source>
        <translation>Could not create the activation link of “%1”.</translation>
    </message>
    <message>
        <source>Impossible de renouveler le lien d&apos;activation de « %1 ».</source>
        <translation>Could not renew the activation link of “%1”.</translation>
    </message>
    <message>
        <source>Impossible de retirer le lien d&apos;activation de « %1 ».</source>
        <translation>Could not remove the activation link of “%1”.</translation>
    </message>
    <message>
        <source>Le fichier « %1 » n&apos;est pas activé.</source>
        <translation>The file “%1” is not activated.</translation>
    </message>
</context>
<context>
    <name>UserLists</name>
    <message>
        <source>« %1 » n&apos;a pas pu être retiré des favoris.</source>
        <translation>“%1” could not be removed from the favourites.</translation>
    </message>
    <message>
        <source>« %1 » n&apos;a pas pu être ajouté aux favoris.</source>
        <translation>“%1” could not be added to the favourites.</translation>
    </message>
    <message>
        <source>La collection « %1 » n&apos;a pas pu être créée.</source>
        <translation>The collection “%1” could not be created.</translation>
    </message>
    <message>
        <source>La collection « %1 » n&apos;a pas pu être supprimée.</source>
        <translation>The collection “%1” could not be deleted.</translation>
    </message>
    <message>
        <source>La collection « %1 » n&apos;a pas pu être renommée.</source>
        <translation>The collection “%1” could not be renamed.</translation>
    </message>
    <message>
        <source>Le tag « %1 » n&apos;a pas pu être ajouté.</source>
        <translation>The tag “%1” could not be added.</translation>
    </message>
    <message>
        <source>Le tag « %1 » n&apos;a pas pu être retiré.</source>
        <translation>The tag “%1” could not be removed.</translation>
    </message>
    <message>
        <source>Le tag « %1 » n&apos;a pas pu être renommé.</source>
        <translation>The tag “%1” could not be renamed.</translation>
    </message>
    <message>
        <source>Le tag « %1 » n&apos;a pas pu être supprimé.</source>
        <translation>The tag “%1” could not be deleted.</translation>
    </message>
    <message>
        <source>La collection intelligente « %1 » n&apos;a pas pu être enregistrée.</source>
        <translation>The smart collection “%1” could not be saved.</translation>
    </message>
    <message>
        <source>La collection intelligente « %1 » n&apos;a pas pu être renommée.</source>
        <translation>The smart collection “%1” could not be renamed.</translation>
    </message>
    <message>
        <source>La collection intelligente « %1 » n&apos;a pas pu être supprimée.</source>
        <translation>The smart collection “%1” could not be deleted.</translation>
    </message>
    <message numerus="yes">
        <source>%n familles n&apos;ont pas pu être ajoutées à la collection « %1 ».</source>
        <translation>
            <numerusform>%n family could not be added to the collection “%1”.</numerusform>
            <numerusform>%n families could not be added to the collection “%1”.</numerusform>
        </translation>
    </message>
    <message>
        <source>La collection n&apos;a pas pu être mise à jour.</source>
        <translation>The collection could not be updated.</translation>
    </message>
    <message>
        <source>Modification non enregistrée : l&apos;index n&apos;a pas pu être ouvert.</source>
        <translation>Change not saved: the index could not be opened.</translation>
    </message>
</context>
<context>
    <name>VariableAxisPanel</name>
    <message>
        <source>Lecture des axes impossible : %1</source>
        <translation>Could not read the axes: %1</translation>
    </message>
    <message>
        <source>Axes variables</source>
        <translation>Variable Axes</translation>
    </message>
    <message>
        <source>Lecture des axes…</source>
        <translation>Reading axes…</translation>
    </message>
    <message>
        <source>Réinitialiser les axes</source>
        <translation>Reset Axes</translation>
    </message>
</context>
<context>
    <name>VariationAxes</name>
    <message>
        <source>Axe</source>
        <translation>Axis</translation>
    </message>
</context>
<context>
    <name>ViewModePicker</name>
    <message>
        <source>Affichage</source>
        <translation>View Mode</translation>
    </message>
</context>
<context>
    <name>WatchedFolderDialog</name>
    <message>
        <source>Surveiller</source>
        <translation>Watch</translation>
    </message>
    <message>
        <source>Choisissez un ou plusieurs dossiers de polices. Glyphora les affiche sans les installer.</source>
        <translation>Choose one or more font folders. Glyphora shows them without installing them.</translation>
    </message>
</context>
<context>
    <name>WaterfallView</name>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>Choisissez une police</source>
        <translation>Choose a font</translation>
    </message>
    <message>
        <source>La cascade affiche une police à toutes les tailles.</source>
        <translation>The waterfall shows a font at every size.</translation>
    </message>
</context>
<context>
    <name>InspectorFaceRow</name>
    <message>
        <source>Inactive</source>
        <translation>Inactive</translation>
    </message>
</context>
</TS>
