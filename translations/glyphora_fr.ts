<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="fr_FR">
<context>
    <name>ActivationManager</name>
    <message numerus="yes">
        <source>%1 (%n fichiers)</source>
        <translation>
            <numerusform>%1 (%n fichier)</numerusform>
            <numerusform>%1 (%n fichiers)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AdobeFamilyCard</name>
    <message numerus="yes">
        <source>%n polices</source>
        <translation>
            <numerusform>%n police</numerusform>
            <numerusform>%n polices</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AdobeFamilyRow</name>
    <message numerus="yes">
        <source>%n polices</source>
        <translation>
            <numerusform>%n police</numerusform>
            <numerusform>%n polices</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n polices actives</source>
        <translation>
            <numerusform>%n police active</numerusform>
            <numerusform>%n polices actives</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n polices actives sur %1</source>
        <translation>
            <numerusform>%n police active sur %1</numerusform>
            <numerusform>%n polices actives sur %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n remplacées par une copie locale</source>
        <translation>
            <numerusform>%n remplacée par une copie locale</numerusform>
            <numerusform>%n remplacées par une copie locale</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AdobeFontsView</name>
    <message numerus="yes">
        <source>%n polices actives</source>
        <translation>
            <numerusform>%n police active</numerusform>
            <numerusform>%n polices actives</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n familles</source>
        <translation>
            <numerusform>%n famille</numerusform>
            <numerusform>%n familles</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n polices connues de Creative Cloud</source>
        <translation>
            <numerusform>%n police connue de Creative Cloud</numerusform>
            <numerusform>%n polices connues de Creative Cloud</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>· %n remplacées par des copies locales</source>
        <translation>
            <numerusform>· %n remplacée par une copie locale</numerusform>
            <numerusform>· %n remplacées par des copies locales</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CountTexts</name>
    <message numerus="yes">
        <source>%n fichiers non activés : copies de polices déjà installées.</source>
        <translation>
            <numerusform>%n fichier non activé : copie d&apos;une police déjà installée.</numerusform>
            <numerusform>%n fichiers non activés : copies de polices déjà installées.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers non activés avec le dossier : copies de polices déjà installées.</source>
        <translation>
            <numerusform>%n fichier non activé avec le dossier : copie d&apos;une police déjà installée.</numerusform>
            <numerusform>%n fichiers non activés avec le dossier : copies de polices déjà installées.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n familles</source>
        <translation>
            <numerusform>%n famille</numerusform>
            <numerusform>%n familles</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n graisses</source>
        <translation>
            <numerusform>%n graisse</numerusform>
            <numerusform>%n graisses</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DuplicatesPaneModel</name>
    <message numerus="yes">
        <source>… et %n autres cas</source>
        <translation>
            <numerusform>… et %n autre cas</numerusform>
            <numerusform>… et %n autres cas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers</source>
        <translation>
            <numerusform>%n fichier</numerusform>
            <numerusform>%n fichiers</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FilterBar</name>
    <message numerus="yes">
        <source>%n familles</source>
        <translation>
            <numerusform>%n famille</numerusform>
            <numerusform>%n familles</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FontContextMenu</name>
    <message numerus="yes">
        <source>Exporter la comparaison (%n polices)…</source>
        <translation>
            <numerusform>Exporter la comparaison (%n police)…</numerusform>
            <numerusform>Exporter la comparaison (%n polices)…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GlyphMapView</name>
    <message numerus="yes">
        <source>%n caractères</source>
        <translation>
            <numerusform>%n caractère</numerusform>
            <numerusform>%n caractères</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n premiers caractères sur %1</source>
        <translation>
            <numerusform>%n premier caractère sur %1</numerusform>
            <numerusform>%n premiers caractères sur %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n glyphes</source>
        <translation>
            <numerusform>%n glyphe</numerusform>
            <numerusform>%n glyphes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GoogleCompare</name>
    <message numerus="yes">
        <source>%n familles comparées. Clic droit : « Comparer » pour en retirer une.</source>
        <translation>
            <numerusform>%n famille comparée. Clic droit : « Comparer » pour la retirer.</numerusform>
            <numerusform>%n familles comparées. Clic droit : « Comparer » pour en retirer une.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GoogleFontCard</name>
    <message numerus="yes">
        <source>%1 · %n styles</source>
        <translation>
            <numerusform>%1 · %n style</numerusform>
            <numerusform>%1 · %n styles</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GoogleFontsState</name>
    <message numerus="yes">
        <source>« %1 » installée (%n fichiers) : disponible dans Glyphora et dans vos autres applications.</source>
        <translation>
            <numerusform>« %1 » installée (%n fichier) : disponible dans Glyphora et dans vos autres applications.</numerusform>
            <numerusform>« %1 » installée (%n fichiers) : disponible dans Glyphora et dans vos autres applications.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>« %1 » installée (%n fichiers) : disponible dans Glyphora et dans vos autres applications. Relancez DaVinci Resolve pour l&apos;y voir.</source>
        <translation>
            <numerusform>« %1 » installée (%n fichier) : disponible dans Glyphora et dans vos autres applications. Relancez DaVinci Resolve pour l&apos;y voir.</numerusform>
            <numerusform>« %1 » installée (%n fichiers) : disponible dans Glyphora et dans vos autres applications. Relancez DaVinci Resolve pour l&apos;y voir.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GoogleFontsView</name>
    <message numerus="yes">
        <source>%n familles</source>
        <translation>
            <numerusform>%n famille</numerusform>
            <numerusform>%n familles</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n installées</source>
        <translation>
            <numerusform>%n installée</numerusform>
            <numerusform>%n installées</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GoogleWaterfall</name>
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
    <message numerus="yes">
        <source>%n polices activées pour « %1 » (%2) : %3.</source>
        <translation>
            <numerusform>%n police activée pour « %1 » (%2) : %3.</numerusform>
            <numerusform>%n polices activées pour « %1 » (%2) : %3.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HostBridge</name>
    <message numerus="yes">
        <source>Appliquée à %n éléments dans %1</source>
        <translation>
            <numerusform>Appliquée à %n élément dans %1</numerusform>
            <numerusform>Appliquée à %n éléments dans %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>IdentifyResultsPanel</name>
    <message numerus="yes">
        <source>%n polices les plus proches</source>
        <translation>
            <numerusform>%n police la plus proche</numerusform>
            <numerusform>%n polices les plus proches</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>IdentifyView</name>
    <message numerus="yes">
        <source>Comparaison avec %n polices…</source>
        <translation>
            <numerusform>Comparaison avec %n police…</numerusform>
            <numerusform>Comparaison avec %n polices…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n familles que vous n&apos;avez pas forcément.</source>
        <translation>
            <numerusform>%n famille que vous n&apos;avez pas forcément.</numerusform>
            <numerusform>%n familles que vous n&apos;avez pas forcément.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n familles prêtes</source>
        <translation>
            <numerusform>%n famille prête</numerusform>
            <numerusform>%n familles prêtes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n familles prêtes à comparer</source>
        <translation>
            <numerusform>%n famille prête à comparer</numerusform>
            <numerusform>%n familles prêtes à comparer</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>InspectorContent</name>
    <message numerus="yes">
        <source>Partielle : %n graisses inactives, visibles dans Glyphora seulement</source>
        <translation>
            <numerusform>Partielle : %n graisse inactive, visible dans Glyphora seulement</numerusform>
            <numerusform>Partielle : %n graisses inactives, visibles dans Glyphora seulement</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n graisses</source>
        <translation>
            <numerusform>%n graisse</numerusform>
            <numerusform>%n graisses</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Supporte %n langues</source>
        <translation>
            <numerusform>Supporte %n langue</numerusform>
            <numerusform>Supporte %n langues</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LibraryManager</name>
    <message numerus="yes">
        <source>%n fichiers déplacés.</source>
        <translation>
            <numerusform>%n fichier déplacé.</numerusform>
            <numerusform>%n fichiers déplacés.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers déplacés et réactivés.</source>
        <translation>
            <numerusform>%n fichier déplacé et réactivé.</numerusform>
            <numerusform>%n fichiers déplacés et réactivés.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers n&apos;ont pas pu être déplacés : %1.</source>
        <translation>
            <numerusform>%n fichier n&apos;a pas pu être déplacé : %1.</numerusform>
            <numerusform>%n fichiers n&apos;ont pas pu être déplacés : %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers de police resteront où ils sont : %1.</source>
        <translation>
            <numerusform>%n fichier de police restera où il est : %1.</numerusform>
            <numerusform>%n fichiers de police resteront où ils sont : %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers remis en place.</source>
        <translation>
            <numerusform>%n fichier remis en place.</numerusform>
            <numerusform>%n fichiers remis en place.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers étaient déjà à leur place.</source>
        <translation>
            <numerusform>%n fichier était déjà à sa place.</numerusform>
            <numerusform>%n fichiers étaient déjà à leur place.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers n&apos;ont pas pu revenir : %1.</source>
        <translation>
            <numerusform>%n fichier n&apos;a pas pu revenir : %1.</numerusform>
            <numerusform>%n fichiers n&apos;ont pas pu revenir : %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n copies sont restées dans la bibliothèque : %1.</source>
        <translation>
            <numerusform>%n copie est restée dans la bibliothèque : %1.</numerusform>
            <numerusform>%n copies sont restées dans la bibliothèque : %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers introuvables.</source>
        <translation>
            <numerusform>%n fichier introuvable.</numerusform>
            <numerusform>%n fichiers introuvables.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers ont changé depuis le déplacement (restaurés quand même).</source>
        <translation>
            <numerusform>%n fichier a changé depuis le déplacement (restauré quand même).</numerusform>
            <numerusform>%n fichiers ont changé depuis le déplacement (restaurés quand même).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 et %n autres</source>
        <translation>
            <numerusform>%1 et %n autre</numerusform>
            <numerusform>%1 et %n autres</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LibraryManagerView</name>
    <message numerus="yes">
        <source>%n fichiers de police restent dans %1.</source>
        <translation>
            <numerusform>%n fichier de police reste dans %1.</numerusform>
            <numerusform>%n fichiers de police restent dans %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Le système active automatiquement tout ce qui se trouve dans %1. Vos %n familles apparaissent donc dans le menu de chaque application. En les déplaçant vers un dossier géré, Glyphora peut n&apos;activer que celles dont vous avez besoin.</source>
        <translation>
            <numerusform>Le système active automatiquement tout ce qui se trouve dans %1. Vos polices (%n famille) apparaissent donc dans le menu de chaque application. En les déplaçant vers un dossier géré, Glyphora peut n&apos;activer que celles dont vous avez besoin.</numerusform>
            <numerusform>Le système active automatiquement tout ce qui se trouve dans %1. Vos %n familles apparaissent donc dans le menu de chaque application. En les déplaçant vers un dossier géré, Glyphora peut n&apos;activer que celles dont vous avez besoin.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>… et %n autres</source>
        <translation>
            <numerusform>… et %n autre</numerusform>
            <numerusform>… et %n autres</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Déplacer %n fichiers de police ?</source>
        <translation>
            <numerusform>Déplacer %n fichier de police ?</numerusform>
            <numerusform>Déplacer %n fichiers de police ?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LibraryState</name>
    <message numerus="yes">
        <source>%n fichiers non affichés : copies de polices déjà installées.</source>
        <translation>
            <numerusform>%n fichier non affiché : copie d&apos;une police déjà installée.</numerusform>
            <numerusform>%n fichiers non affichés : copies de polices déjà installées.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>« %1 » surveillé : %n fichiers de police, visibles dans Glyphora sans être installés.</source>
        <translation>
            <numerusform>« %1 » surveillé : %n fichier de police, visible dans Glyphora sans être installé.</numerusform>
            <numerusform>« %1 » surveillé : %n fichiers de police, visibles dans Glyphora sans être installés.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fichiers n&apos;ont pas pu être lus.</source>
        <translation>
            <numerusform>%n fichier n&apos;a pas pu être lu.</numerusform>
            <numerusform>%n fichiers n&apos;ont pas pu être lus.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Analyse de %n graisses…</source>
        <translation>
            <numerusform>Analyse de %n graisse…</numerusform>
            <numerusform>Analyse de %n graisses…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Il couvre désormais les %n dossiers surveillés %1, qui ne sont plus listés à part.</source>
        <translation>
            <numerusform>Il couvre désormais le dossier surveillé %1, qui n&apos;est plus listé à part.</numerusform>
            <numerusform>Il couvre désormais les %n dossiers surveillés %1, qui ne sont plus listés à part.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Notices</name>
    <message numerus="yes">
        <source>%n dossiers sont laissés de côté pour que les polices se chargent, car ils contiennent autre chose que des fichiers ordinaires : %1.</source>
        <translation>
            <numerusform>%n dossier est laissé de côté pour que les polices se chargent, car il contient autre chose que des fichiers ordinaires : %1.</numerusform>
            <numerusform>%n dossiers sont laissés de côté pour que les polices se chargent, car ils contiennent autre chose que des fichiers ordinaires : %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n dossiers laissés de côté sont de nouveau lus : %1.</source>
        <translation>
            <numerusform>%n dossier laissé de côté est de nouveau lu : %1.</numerusform>
            <numerusform>%n dossiers laissés de côté sont de nouveau lus : %1.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SpecimenExportWindow</name>
    <message numerus="yes">
        <source>Exportation de %n familles vers « %1 »…</source>
        <translation>
            <numerusform>Exportation de %n famille vers « %1 »…</numerusform>
            <numerusform>Exportation de %n familles vers « %1 »…</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SpecimenExporter</name>
    <message numerus="yes">
        <source>%n graisses</source>
        <translation>
            <numerusform>%n graisse</numerusform>
            <numerusform>%n graisses</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n langues</source>
        <translation>
            <numerusform>%n langue</numerusform>
            <numerusform>%n langues</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Spécimen — %n familles</source>
        <translation>
            <numerusform>Spécimen — %n famille</numerusform>
            <numerusform>Spécimen — %n familles</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n graisses ne tiennent pas sur cette page.</source>
        <translation>
            <numerusform>%n graisse ne tient pas sur cette page.</numerusform>
            <numerusform>%n graisses ne tiennent pas sur cette page.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UserLists</name>
    <message numerus="yes">
        <source>%n familles n&apos;ont pas pu être ajoutées à la collection « %1 ».</source>
        <translation>
            <numerusform>%n famille n&apos;a pas pu être ajoutée à la collection « %1 ».</numerusform>
            <numerusform>%n familles n&apos;ont pas pu être ajoutées à la collection « %1 ».</numerusform>
        </translation>
    </message>
</context>
</TS>
