<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="fr_FR">
<context>
    <name>CAirport</name>
    <message>
        <source>La clé de l&apos;aéroport ne peut pas être vide.
Les modifications n&apos;ont pas été enregistrées.</source>
        <translation>The airport key cannot be empty.
The changes have not been saved.</translation>
    </message>
</context>
<context>
    <name>CAirportExport</name>
    <message>
        <source>Erreur CSV</source>
        <translation>CSV error</translation>
    </message>
    <message>
        <source>Impossible d&apos;ouvrir le fichier %1</source>
        <translation>Cannot open the file %1</translation>
    </message>
    <message>
        <source>Les données de l&apos;aéroport %1 ont été ajoutées dans %2</source>
        <translation>The data of the airport %1 have been added to %2</translation>
    </message>
    <message>
        <source>La table %1 n&apos;a pas de colonne %2.
Aucun fichier n&apos;a été écrit.</source>
        <translation>The table %1 has no column %2.
No file was written.</translation>
    </message>
</context>
<context>
    <name>CCollada</name>
    <message>
        <source>Le nom &quot;%1&quot; n&apos;est pas accepté : il faut de 1 à %2 caractères, sans /, \, : ni caractère de contrôle.</source>
        <translation>The name &quot;%1&quot; is not accepted: it needs 1 to %2 characters, without /, \, : or control characters.</translation>
    </message>
    <message>
        <source>Import Collada</source>
        <translation>Collada import</translation>
    </message>
    <message>
        <source>Le nom %1 est trop long : le nom de texture %2 dépasse 32 caractères.</source>
        <translation>The name %1 is too long: the texture name %2 exceeds 32 characters.</translation>
    </message>
    <message>
        <source>La texture %1 est déjà utilisée par le modèle %2.
Choisissez un autre nom pour l&apos;objet %3.</source>
        <translation>The texture %1 is already used by the model %2.
Choose another name for the object %3.</translation>
    </message>
    <message>
        <source>Le modèle %1 existe déjà dans la base M3D.
Voulez vous le remplacer ?</source>
        <translation>The model %1 already exists in the M3D database.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>Impossible d&apos;ouvrir le fichier %1.</source>
        <translation>Cannot open the file %1.</translation>
    </message>
    <message>
        <source>Le fichier %1 n&apos;est pas un document XML valide (ligne %2, colonne %3) :
%4</source>
        <translation>The file %1 is not a valid XML document (line %2, column %3):
%4</translation>
    </message>
    <message>
        <source>des éléments sont imbriqués sur plus de %1 niveaux</source>
        <translation>elements are nested more than %1 levels deep</translation>
    </message>
    <message>
        <source>Le fichier %1 n&apos;est pas un document Collada : son élément racine est &quot;%2&quot;.</source>
        <translation>The file %1 is not a Collada document: its root element is &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>L&apos;import de l&apos;objet %1 a été annulé : rien n&apos;a été enregistré.</source>
        <translation>The import of the object %1 was cancelled: nothing was stored.</translation>
    </message>
    <message>
        <source>Le fichier %1 ne contient que des maillages en polygones (polylist, polygons), que l&apos;import ne lit pas : aucun objet n&apos;a été créé.
Exportez le modèle en triangles.</source>
        <translation>The file %1 holds only polygon meshes (polylist, polygons), which the import does not read: no object was created.
Export the model as triangles.</translation>
    </message>
    <message>
        <source>Le fichier %1 ne contient aucune partie à importer : aucun objet n&apos;a été créé.
L&apos;import ne lit que les maillages en triangles texturés (des coordonnées de texture et une image pour le matériau).
%2</source>
        <translation>The file %1 holds no part to import: no object was created.
The import reads only textured triangle meshes (texture coordinates and a picture for the material).
%2</translation>
    </message>
    <message>
        <source>Import terminé pour l&apos;objet %1
 - %2 sous objets
 - %3 images</source>
        <translation>Import finished for the object %1
 - %2 sub-objects
 - %3 images</translation>
    </message>
    <message>
        <source>Erreur d&apos;ajout de texture</source>
        <translation>Texture not added</translation>
    </message>
    <message>
        <source>La texture %1 n&apos;a pas été ajoutée.</source>
        <translation>The texture %1 has not been added.</translation>
    </message>
    <message>
        <source>Le maillage &quot;%1&quot; n&apos;a aucun bloc triangles, seul type de maillage que l&apos;import lit.</source>
        <translation>The mesh &quot;%1&quot; has no triangles block, the only kind of mesh the import reads.</translation>
    </message>
    <message>
        <source>Le bloc triangles du matériau &quot;%1&quot; a un décalage négatif.</source>
        <translation>The triangles block of the material &quot;%1&quot; has a negative offset.</translation>
    </message>
    <message>
        <source>Les triangles du matériau &quot;%1&quot; n&apos;ont pas de positions.</source>
        <translation>The triangles of the material &quot;%1&quot; have no positions.</translation>
    </message>
    <message>
        <source>Les triangles du matériau &quot;%1&quot; n&apos;ont pas de normales.</source>
        <translation>The triangles of the material &quot;%1&quot; have no normals.</translation>
    </message>
    <message>
        <source>Les triangles du matériau &quot;%1&quot; n&apos;ont pas de coordonnées de texture.</source>
        <translation>The triangles of the material &quot;%1&quot; have no texture coordinates.</translation>
    </message>
    <message>
        <source>Les triangles du matériau &quot;%1&quot; ont des positions qui ne sont pas des nombres finis.</source>
        <translation>The triangles of the material &quot;%1&quot; have positions that are not finite numbers.</translation>
    </message>
    <message>
        <source>Les triangles du matériau &quot;%1&quot; ont des normales qui ne sont pas des nombres finis.</source>
        <translation>The triangles of the material &quot;%1&quot; have normals that are not finite numbers.</translation>
    </message>
    <message>
        <source>Les triangles du matériau &quot;%1&quot; ont des coordonnées de texture qui ne sont pas des nombres finis.</source>
        <translation>The triangles of the material &quot;%1&quot; have texture coordinates that are not finite numbers.</translation>
    </message>
    <message>
        <source>Le bloc triangles du matériau &quot;%1&quot; ne contient aucun triangle entier.</source>
        <translation>The triangles block of the material &quot;%1&quot; holds no whole triangle.</translation>
    </message>
    <message>
        <source>Le matériau &quot;%1&quot; ne mène à aucune image.</source>
        <translation>The material &quot;%1&quot; leads to no picture.</translation>
    </message>
    <message>
        <source>L&apos;image &quot;%1&quot; du matériau &quot;%2&quot; ne se charge pas.</source>
        <translation>The picture &quot;%1&quot; of the material &quot;%2&quot; does not load.</translation>
    </message>
</context>
<context>
    <name>CCsvImport</name>
    <message>
        <source>Erreur CSV</source>
        <translation>CSV error</translation>
    </message>
    <message>
        <source>La liste OSM de la ligne %1 ne nomme aucune base de données.
Rien n&apos;a été importé du fichier %2.</source>
        <translation>The OSM list of line %1 names no database.
Nothing was imported from the file %2.</translation>
    </message>
    <message>
        <source>une ligne invalide</source>
        <translation>one invalid line</translation>
    </message>
    <message>
        <source>%1 lignes invalides</source>
        <translation>%1 invalid lines</translation>
    </message>
    <message>
        <source>Le fichier %1 contient %2 : rien n&apos;a été importé.
Ligne %3 : %4
%5</source>
        <translation>The file %1 holds %2: nothing was imported.
Line %3: %4
%5</translation>
    </message>
    <message>
        <source>La base de données %1 est inconnue.
%2</source>
        <translation>The database %1 is unknown.
%2</translation>
    </message>
    <message>
        <source>Erreur SQL</source>
        <translation>SQL error</translation>
    </message>
    <message>
        <source>La table %1 est inconnue dans la base de données %2.
%3</source>
        <translation>The table %1 is unknown in the database %2.
%3</translation>
    </message>
    <message>
        <source>%1 champs au lieu de %2</source>
        <translation>%1 fields instead of %2</translation>
    </message>
    <message>
        <source>le champ %1 (%2) n&apos;est pas un hexadécimal valide</source>
        <translation>the field %1 (%2) is not valid hexadecimal</translation>
    </message>
    <message>
        <source>%1 champs au lieu de 5</source>
        <translation>%1 fields instead of 5</translation>
    </message>
    <message>
        <source>la colonne %1 n&apos;existe pas dans la table %2</source>
        <translation>the column %1 does not exist in the table %2</translation>
    </message>
    <message>
        <source>le texte n&apos;est pas de l&apos;UTF-8 valide</source>
        <translation>the text is not valid UTF-8</translation>
    </message>
    <message>
        <source>Le nom de base de données OSM &quot;%1&quot; de la ligne %2 n&apos;est pas un simple nom de fichier.
Rien n&apos;a été importé du fichier %3.</source>
        <translation>The OSM database name &quot;%1&quot; of line %2 is not a plain file name.
Nothing was imported from the file %3.</translation>
    </message>
    <message>
        <source>La base de données OSM %1 est introuvable dans le dossier %2.
Rien n&apos;a été importé du fichier %3.</source>
        <translation>The OSM database %1 is not in the folder %2.
Nothing was imported from the file %3.</translation>
    </message>
    <message>
        <source>La base de données %1 n&apos;est pas ouverte (ligne %2).
Rien n&apos;a été importé du fichier %3.</source>
        <translation>The database %1 is not open (line %2).
Nothing was imported from the file %3.</translation>
    </message>
    <message>
        <source>La connexion %1 est déjà ouverte sur un autre fichier.
Rien n&apos;a été importé du fichier %2.</source>
        <translation>The connection %1 is already open on another file.
Nothing was imported from the file %2.</translation>
    </message>
    <message>
        <source>Impossible d&apos;ouvrir la base de données OSM %1 :
%2
Rien n&apos;a été importé du fichier %3.</source>
        <translation>Cannot open the OSM database %1:
%2
Nothing was imported from the file %3.</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Vous allez effacer la totalité des données de la table %1.
Voulez vous continuer ?</source>
        <translation>You are about to delete all the data of the table %1.
Do you want to go on?</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>L&apos;import a été annulé.</source>
        <translation>The import was cancelled.</translation>
    </message>
</context>
<context>
    <name>CDialog3DObj</name>
    <message>
        <source>Choix d&apos;un modèle 3D</source>
        <translation>Choose a 3D model</translation>
    </message>
    <message>
        <source>Nom de l&apos;objet 3D de jour</source>
        <translation>Day 3D object name</translation>
    </message>
    <message>
        <source>objet de nuit</source>
        <translation>night object</translation>
    </message>
    <message>
        <source>Texture</source>
        <translation>Texture</translation>
    </message>
    <message>
        <source>Enregistre texture</source>
        <translation>Save texture</translation>
    </message>
    <message>
        <source>Voir Type 3D</source>
        <translation>Show 3D type</translation>
    </message>
    <message>
        <source>Enregistrer l&apos;image</source>
        <translation>Save the image</translation>
    </message>
    <message>
        <source>Le fichier %1 existe déjà.
Voulez vous le remplacer ?</source>
        <translation>The file %1 already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>L&apos;image n&apos;a pas pu être enregistrée dans %1.</source>
        <translation>The image could not be saved to %1.</translation>
    </message>
</context>
<context>
    <name>CDialogLatLon</name>
    <message>
        <source>Lat/Lon</source>
        <translation>Lat/Lon</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>&apos;</source>
        <translation>&apos;</translation>
    </message>
    <message>
        <source>&quot;</source>
        <translation>&quot;</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>Saisie incorrecte</source>
        <translation>Invalid entry</translation>
    </message>
    <message>
        <source>La latitude &quot;%1&quot; n&apos;est pas valable.
Saisissez une valeur entre %2 et %3.</source>
        <translation>The latitude &quot;%1&quot; is not valid.
Enter a value between %2 and %3.</translation>
    </message>
    <message>
        <source>La longitude &quot;%1&quot; n&apos;est pas valable.
Saisissez une valeur entre %2 et %3.</source>
        <translation>The longitude &quot;%1&quot; is not valid.
Enter a value between %2 and %3.</translation>
    </message>
</context>
<context>
    <name>CDialogOption</name>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Couleur</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>Aire de stationnement</source>
        <translation>Apron</translation>
    </message>
    <message>
        <source>Ligne axiale</source>
        <translation>Axial line</translation>
    </message>
    <message>
        <source>Marquage au sol central</source>
        <translation>Centre line marking</translation>
    </message>
    <message>
        <source>Marquage au sol latéral</source>
        <translation>Side line marking</translation>
    </message>
    <message>
        <source>Eclairage central</source>
        <translation>Centre lighting</translation>
    </message>
    <message>
        <source>Eclairage lateral</source>
        <translation>Side lighting</translation>
    </message>
    <message>
        <source>Dessin node</source>
        <translation>Node drawing</translation>
    </message>
    <message>
        <source>Revêtement sol taxiway</source>
        <translation>Taxiway pavement</translation>
    </message>
    <message>
        <source>Revêtement sol piste</source>
        <translation>Runway pavement</translation>
    </message>
    <message>
        <source>Objet sélectionné</source>
        <translation>Selected object</translation>
    </message>
    <message>
        <source>Couleur d&apos;essai 1</source>
        <translation>Trial colour 1</translation>
    </message>
    <message>
        <source>Couleur d&apos;essai 2</source>
        <translation>Trial colour 2</translation>
    </message>
    <message>
        <source>Couleur d&apos;essai 3</source>
        <translation>Trial colour 3</translation>
    </message>
    <message>
        <source>Couleur d&apos;essai 4</source>
        <translation>Trial colour 4</translation>
    </message>
    <message>
        <source>Taxiway</source>
        <translation>Taxiway</translation>
    </message>
    <message>
        <source>Largeur taxiway</source>
        <translation>Taxiway width</translation>
    </message>
    <message>
        <source> ft</source>
        <translation> ft</translation>
    </message>
    <message>
        <source>Rayon congé</source>
        <translation>Fillet radius</translation>
    </message>
    <message>
        <source>Longueur ligne  sur piste</source>
        <translation>Line length on the runway</translation>
    </message>
    <message>
        <source>Largeur ligne latérale</source>
        <translation>Side line width</translation>
    </message>
    <message>
        <source>Décalage ligne latérale</source>
        <translation>Side line inset</translation>
    </message>
    <message>
        <source>Largeur ligne centrale</source>
        <translation>Centre line width</translation>
    </message>
    <message>
        <source>Espacement éclairage central</source>
        <translation>Centre light spacing</translation>
    </message>
    <message>
        <source>Espacement éclairage latéral</source>
        <translation>Side light spacing</translation>
    </message>
    <message>
        <source>Décalage éclairage latéral</source>
        <translation>Side light offset</translation>
    </message>
    <message>
        <source>Diamètre éclairage</source>
        <translation>Light diameter</translation>
    </message>
    <message>
        <source>Diamètre noeud</source>
        <translation>Node diameter</translation>
    </message>
    <message>
        <source>Angle courbure</source>
        <translation>Curve angle step</translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>Répertoire</source>
        <translation>Folders</translation>
    </message>
    <message>
        <source>Répertoire des projets</source>
        <translation>Project folder</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Répertoire du projet courant</source>
        <translation>Current project folder</translation>
    </message>
    <message>
        <source>Sélectionner le répertoire du projet actuel</source>
        <translation>Select the current project folder</translation>
    </message>
    <message>
        <source>Sélectionner le répertoire de projets</source>
        <translation>Select the project folder</translation>
    </message>
</context>
<context>
    <name>CDialogSign</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
</context>
<context>
    <name>CGlobalVar</name>
    <message>
        <source>Base de données introuvable</source>
        <translation>Database not found</translation>
    </message>
    <message>
        <source>Aucune base de données trouvée pour :
%1</source>
        <translation>No database found for:
%1</translation>
    </message>
</context>
<context>
    <name>CIODataBase</name>
    <message>
        <source>Attention</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Le fichier %1 existe déja.
Voulez vous l&apos;écraser ?</source>
        <translation>The file %1 already exists.
Do you want to overwrite it?</translation>
    </message>
    <message>
        <source>Erreur CSV</source>
        <translation>CSV error</translation>
    </message>
    <message>
        <source>Impossible d&apos;écrire le fichier %1</source>
        <translation>Cannot write the file %1</translation>
    </message>
    <message>
        <source>Une valeur de la table %1 contient &quot;;&quot; ou une fin de ligne et ne peut pas être exportée :
%2
Aucun fichier n&apos;a été écrit.</source>
        <translation>A value of the table %1 holds &quot;;&quot; or a line end and cannot be exported:
%2
No file was written.</translation>
    </message>
    <message>
        <source>La clé &quot;%1&quot; de la table %2 ne peut pas être exportée.
Aucun fichier n&apos;a été écrit.</source>
        <translation>The key &quot;%1&quot; of the table %2 cannot be exported.
No file was written.</translation>
    </message>
    <message>
        <source>Le nom &quot;%1&quot; ne peut pas servir de nom de dossier ou de fichier.
Aucun fichier n&apos;a été écrit.</source>
        <translation>The name &quot;%1&quot; cannot be used as a folder or file name.
No file was written.</translation>
    </message>
    <message>
        <source>Ouvrir un fichier d&apos;import</source>
        <translation>Open an import file</translation>
    </message>
    <message>
        <source>Fichier Vantor Export (*.CSV);;Tous (*.*)</source>
        <translation>Vantor export file (*.CSV);;All (*.*)</translation>
    </message>
    <message>
        <source>Impossible d&apos;ouvrir le fichier %1</source>
        <translation>Cannot open the file %1</translation>
    </message>
    <message>
        <source>Impossible de lire le fichier %1</source>
        <translation>Cannot read the file %1</translation>
    </message>
    <message>
        <source>Importation</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Importation terminée
 %1</source>
        <translation>Import finished
 %1</translation>
    </message>
    <message>
        <source>exportNAV: Impossible d&apos;ouvrir le fichier %1</source>
        <translation>exportNAV: cannot open the file %1</translation>
    </message>
    <message>
        <source>%2 NAVAID ont été exportés dans %1</source>
        <translation>%2 navaids have been exported to %1</translation>
    </message>
    <message>
        <source>exportWPT: Impossible d&apos;ouvrir le fichier %1</source>
        <translation>exportWPT: cannot open the file %1</translation>
    </message>
    <message>
        <source>%2 WAYPOINT ont été exportés dans %1</source>
        <translation>%2 waypoints have been exported to %1</translation>
    </message>
    <message>
        <source>Exportation</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Erreur SQL</source>
        <translation>SQL error</translation>
    </message>
    <message>
        <source>Impossible de trouver le projet %1 dans la base de donnée %2</source>
        <translation>The project %1 is not in the database %2</translation>
    </message>
    <message>
        <source>exportOBJ: Impossible d&apos;ouvrir le fichier %1</source>
        <translation>exportOBJ: cannot open the file %1</translation>
    </message>
    <message>
        <source>Le projet 3D %1 a été enregistré dans %2</source>
        <translation>The 3D project %1 has been saved in %2</translation>
    </message>
    <message>
        <source>Impossible de trouver l&apos;objet %1 dans la base de donnée %2</source>
        <translation>The object %1 is not in the database %2</translation>
    </message>
    <message>
        <source>exportM3D: Impossible d&apos;ouvrir le fichier %1</source>
        <translation>exportM3D: cannot open the file %1</translation>
    </message>
    <message>
        <source>L&apos;objet 3D %1 a été enregistré dans %2</source>
        <translation>The 3D object %1 has been saved in %2</translation>
    </message>
</context>
<context>
    <name>CModel3D</name>
    <message>
        <source>Erreur SQL</source>
        <translation>SQL error</translation>
    </message>
    <message>
        <source>Impossible de trouver l&apos;objet %1 dans la base de donnée %2</source>
        <translation>Cannot find the object %1 in the database %2</translation>
    </message>
    <message>
        <source>Impossible de trouver la texture %1 dans la base de donnée %2</source>
        <translation>Cannot find the texture %1 in the database %2</translation>
    </message>
    <message>
        <source>Erreur</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Le modèle %1 n&apos;a pas été ajouté.</source>
        <translation>The model %1 has not been added.</translation>
    </message>
    <message>
        <source>Le modèle %1 été ajouté.</source>
        <translation>The model %1 has been added.</translation>
    </message>
</context>
<context>
    <name>CObject3D</name>
    <message>
        <source>CObject3D::readFromM3D : l&apos;objet lod=0 %1 n&apos;existe pas dans M3D&apos; </source>
        <translation>CObject3D::readFromM3D : the lod=0 object %1 does not exist in M3D&apos; </translation>
    </message>
    <message>
        <source>CObject3D::readFromM3D : erreur de la base M3D pour l&apos;objet %1 : %2</source>
        <translation>CObject3D::readFromM3D : M3D database error for the object %1 : %2</translation>
    </message>
    <message>
        <source>CObject3D::readFromM3D : objet lod=0 %1 début traitement (%2 vertices) </source>
        <translation>CObject3D::readFromM3D : lod=0 object %1 processing started (%2 vertices) </translation>
    </message>
    <message>
        <source>CObject3D::readFromM3D : l&apos;objet %1 est un modèle de nuit (nom terminé par N) : pas d&apos;emprise</source>
        <translation>CObject3D::readFromM3D : the object %1 is a night model (name ending in N): no footprint</translation>
    </message>
</context>
<context>
    <name>CRecordRelationalModel</name>
    <message>
        <source>L&apos;enregistrement de %1 a été modifié ou supprimé dans la base depuis qu&apos;il a été lu : rien n&apos;a été écrit.</source>
        <translation>The %1 record was changed or deleted in the database since it was read: nothing was written.</translation>
    </message>
</context>
<context>
    <name>CRunway</name>
    <message>
        <source>Piste %1/%2</source>
        <translation>Runway %1/%2</translation>
    </message>
</context>
<context>
    <name>CScenery3D</name>
    <message>
        <source>Chargement terminé</source>
        <translation>Loading complete</translation>
    </message>
    <message>
        <source>Objet 3D</source>
        <translation>3D object</translation>
    </message>
    <message>
        <source>Le nom &quot;%1&quot; n&apos;est pas accepté : il faut de 1 à %2 caractères, sans /, \, : ni caractère de contrôle.</source>
        <translation>The name &quot;%1&quot; is not accepted: it must have 1 to %2 characters, without /, \, : or control characters.</translation>
    </message>
    <message>
        <source>Effacer un objet 3D</source>
        <translation>Delete a 3D object</translation>
    </message>
    <message>
        <source>Souhaitez vous effacer %1 ?</source>
        <translation>Do you want to delete %1?</translation>
    </message>
    <message>
        <source>L&apos;objet %1 est absent de la base M3D.
Impossible d&apos;en examiner les propriétés.</source>
        <translation>The object %1 is not in the M3D database.
Its properties cannot be examined.</translation>
    </message>
</context>
<context>
    <name>CTaxiScene</name>
    <message>
        <source>Centre la scène</source>
        <translation>Centre the scene</translation>
    </message>
    <message>
        <source>Retirer node</source>
        <translation>Remove node</translation>
    </message>
    <message>
        <source>Supprimer node</source>
        <translation>Delete node</translation>
    </message>
    <message>
        <source>Fusionner 2 nodes</source>
        <translation>Merge 2 nodes</translation>
    </message>
    <message>
        <source>Aligner la sélection de nodes</source>
        <translation>Align the selected nodes</translation>
    </message>
    <message>
        <source>Supprimer edge</source>
        <translation>Delete edge</translation>
    </message>
    <message>
        <source>Insérer node</source>
        <translation>Insert node</translation>
    </message>
    <message>
        <source>Supprimer le(s) polygone</source>
        <translation>Delete the polygon(s)</translation>
    </message>
    <message>
        <source>Supprimer l&apos;objet 3D</source>
        <translation>Delete the 3D object</translation>
    </message>
    <message>
        <source>Supprimer sommet(s)</source>
        <translation>Delete vertex(es)</translation>
    </message>
    <message>
        <source>Insérer un sommet</source>
        <translation>Insert a vertex</translation>
    </message>
</context>
<context>
    <name>CTaxiProjectFile</name>
    <message>
        <source>Enregistrement d&apos;un projet</source>
        <translation>Saving a project</translation>
    </message>
    <message>
        <source>Le nom &quot;%1&quot; ne peut pas servir de nom de dossier ou de fichier.
Aucun fichier n&apos;a été écrit.</source>
        <translation>The name &quot;%1&quot; cannot be used as a folder or file name.
No file was written.</translation>
    </message>
    <message>
        <source>Le dossier des projets %1 n&apos;existe pas.</source>
        <translation>The project folder %1 does not exist.</translation>
    </message>
    <message>
        <source>Le projet a été enregistré dans
 %1</source>
        <translation>The project has been saved in
 %1</translation>
    </message>
    <message>
        <source>Le projet n&apos;a pas pu être enregistré dans
 %1
%2</source>
        <translation>The project could not be saved in
 %1
%2</translation>
    </message>
</context>
<context>
    <name>CTaxiCompiler</name>
    <message>
        <source>Ajout des taxiway</source>
        <translation>Adding taxiways</translation>
    </message>
    <message>
        <source>Voulez vous supprimer les taxiways existants de l&apos;aéroport %1.
Cette opération est irréversible.
Confirmez-vous l&apos;opération ?</source>
        <translation>Do you want to delete the existing taxiways of the airport %1.
This operation cannot be undone.
Do you confirm the operation?</translation>
    </message>
    <message>
        <source>La modification n&apos;a pas été faite pour %1.</source>
        <translation>The change was not made for %1.</translation>
    </message>
    <message>
        <source>Erreur d&apos;ajout de taxiway</source>
        <translation>Error adding a taxiway</translation>
    </message>
    <message>
        <source>Erreur d&apos;ajout de parking</source>
        <translation>Error adding an apron</translation>
    </message>
    <message>
        <source>La modification n&apos;a pas été faite pour %1.
La géométrie de %2 n&apos;est pas valide.</source>
        <translation>The change was not made for %1.
The geometry of %2 is not valid.</translation>
    </message>
    <message>
        <source>Les taxiways pour %1 ont été ajoutés.</source>
        <translation>The taxiways for %1 have been added.</translation>
    </message>
</context>
<context>
    <name>CTaxiExport</name>
    <message>
        <source>exportTAXI: Impossible d&apos;ouvrir le fichier %1</source>
        <translation>exportTAXI: Cannot open the file %1</translation>
    </message>
    <message>
        <source>Erreur SQL</source>
        <translation>SQL error</translation>
    </message>
    <message>
        <source>Les données de l&apos;aéroport %1 ont été exportées dans %2</source>
        <translation>The data of the airport %1 have been exported to %2</translation>
    </message>
</context>
<context>
    <name>CView3DProp</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Nom interne</source>
        <translation>Internal name</translation>
    </message>
    <message>
        <source>Nom</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Objet 3D</source>
        <translation>3D object</translation>
    </message>
    <message>
        <source>Objet 3D Nuit</source>
        <translation>Night 3D object</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>1.00&quot;</source>
        <translation>1.00&quot;</translation>
    </message>
    <message>
        <source>0.10&quot;</source>
        <translation>0.10&quot;</translation>
    </message>
    <message>
        <source>0.01&quot;</source>
        <translation>0.01&quot;</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>Heading</translation>
    </message>
    <message>
        <source>Type 3D</source>
        <translation>3D type</translation>
    </message>
    <message>
        <source>3D Type</source>
        <translation>3D Type</translation>
    </message>
</context>
<context>
    <name>CViewApronProp</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Nom</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>Offset Z</source>
        <translation>Offset Z</translation>
    </message>
    <message>
        <source>Offset X</source>
        <translation>Offset X</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
</context>
<context>
    <name>CViewEdgeProp</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Nom</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Origine</source>
        <translation>Origin</translation>
    </message>
    <message>
        <source>Origine Latitude</source>
        <translation>Origin latitude</translation>
    </message>
    <message>
        <source>Origine Long.</source>
        <translation>Origin long.</translation>
    </message>
    <message>
        <source>Latitude offset</source>
        <translation>Latitude offset</translation>
    </message>
    <message>
        <source> ft</source>
        <translation> ft</translation>
    </message>
    <message>
        <source>Longitude offset</source>
        <translation>Longitude offset</translation>
    </message>
    <message>
        <source>Fin</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Fin Latitude</source>
        <translation>End latitude</translation>
    </message>
    <message>
        <source>Fin Longitude</source>
        <translation>End longitude</translation>
    </message>
    <message>
        <source>Ligne centrale</source>
        <translation>Centre line</translation>
    </message>
    <message>
        <source>Ligne latérale</source>
        <translation>Side line</translation>
    </message>
    <message>
        <source>Eclairage central</source>
        <translation>Centre lighting</translation>
    </message>
    <message>
        <source>Eclairage latéral</source>
        <translation>Side lighting</translation>
    </message>
    <message>
        <source>Revètement</source>
        <translation>Pavement</translation>
    </message>
    <message>
        <source>Largeur taxiway</source>
        <translation>Taxiway width</translation>
    </message>
    <message>
        <source>Texture</source>
        <translation>Texture</translation>
    </message>
</context>
<context>
    <name>CViewNodeProp</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Nom</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Latitude offset</source>
        <translation>Latitude offset</translation>
    </message>
    <message>
        <source> ft</source>
        <translation> ft</translation>
    </message>
    <message>
        <source>Longitude offset</source>
        <translation>Longitude offset</translation>
    </message>
    <message>
        <source>Rayon congé</source>
        <translation>Fillet radius</translation>
    </message>
    <message>
        <source>Longueur ligne</source>
        <translation>Line length</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Intersection</source>
        <translation>Intersection</translation>
    </message>
    <message>
        <source>Arrêt simple</source>
        <translation>Simple stop</translation>
    </message>
    <message>
        <source>Cat II ou III</source>
        <translation>Cat II or III</translation>
    </message>
    <message>
        <source>On Runway</source>
        <translation>On Runway</translation>
    </message>
    <message>
        <source>End runway</source>
        <translation>End runway</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Longitude</translation>
    </message>
</context>
<context>
    <name>CViewSignProp</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Nom</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>Offset Z</source>
        <translation>Offset Z</translation>
    </message>
    <message>
        <source>Offset X</source>
        <translation>Offset X</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>Heading</translation>
    </message>
    <message>
        <source>Texte</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Ouvrir fichier Collada</source>
        <translation>Open Collada file</translation>
    </message>
    <message>
        <source>Fichier Collada (*.dae)</source>
        <translation>Collada file (*.dae)</translation>
    </message>
    <message>
        <source>Import Collada</source>
        <translation>Collada import</translation>
    </message>
    <message>
        <source>Nom à donner à l&apos;objet</source>
        <translation>Name to give the object</translation>
    </message>
    <message>
        <source>AeroVantor - Création de scènes</source>
        <translation>AeroVantor - Scenery creation</translation>
    </message>
    <message>
        <source>Projet 3D</source>
        <translation>3D project</translation>
    </message>
    <message>
        <source>Projet</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>Nouveau projet</source>
        <translation>New project</translation>
    </message>
    <message>
        <source>Enregistrer le projet</source>
        <translation>Save the project</translation>
    </message>
    <message>
        <source>Supprimer le projet</source>
        <translation>Delete the project</translation>
    </message>
    <message>
        <source>Fermer le projet</source>
        <translation>Close the project</translation>
    </message>
    <message>
        <source>Export/Import Projet</source>
        <translation>Project export/import</translation>
    </message>
    <message>
        <source>Exporter le projet</source>
        <translation>Export the project</translation>
    </message>
    <message>
        <source>Importer un projet</source>
        <translation>Import a project</translation>
    </message>
    <message>
        <source>Export/Import Objet 3D</source>
        <translation>3D object export/import</translation>
    </message>
    <message>
        <source>Exporter un objet 3D</source>
        <translation>Export a 3D object</translation>
    </message>
    <message>
        <source>Importer un objet 3D (CSV)</source>
        <translation>Import a 3D object (CSV)</translation>
    </message>
    <message>
        <source>Importer un objet 3D (DAE)</source>
        <translation>Import a 3D object (DAE)</translation>
    </message>
    <message>
        <source>Déplacement projet</source>
        <translation>Project move</translation>
    </message>
    <message>
        <source>Enregistrer</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Test script</source>
        <translation>Test script</translation>
    </message>
    <message>
        <source>Projet 2D</source>
        <translation>2D project</translation>
    </message>
    <message>
        <source>Ouvrir un projet</source>
        <translation>Open a project</translation>
    </message>
    <message>
        <source>Mise à jour Taxiway</source>
        <translation>Update taxiways</translation>
    </message>
    <message>
        <source>Efface Taxiway</source>
        <translation>Delete taxiways</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Zoom +</source>
        <translation>Zoom +</translation>
    </message>
    <message>
        <source>Zoom -</source>
        <translation>Zoom -</translation>
    </message>
    <message>
        <source>Insertion</source>
        <translation>Insert</translation>
    </message>
    <message>
        <source>Taxiway</source>
        <translation>Taxiway</translation>
    </message>
    <message>
        <source>Aire de circulation</source>
        <translation>Apron</translation>
    </message>
    <message>
        <source>Limites d&apos;aéroport</source>
        <translation>Airport borders</translation>
    </message>
    <message>
        <source>Signalétique</source>
        <translation>Signs</translation>
    </message>
    <message>
        <source>Affichage taxiway</source>
        <translation>Taxiway display</translation>
    </message>
    <message>
        <source>Noeuds visibles</source>
        <translation>Show nodes</translation>
    </message>
    <message>
        <source>Taxiways filaires</source>
        <translation>Wireframe taxiways</translation>
    </message>
    <message>
        <source>Marquage central</source>
        <translation>Centre marking</translation>
    </message>
    <message>
        <source>Marquage latéral</source>
        <translation>Side marking</translation>
    </message>
    <message>
        <source>Eclairage central</source>
        <translation>Centre lighting</translation>
    </message>
    <message>
        <source>Eclairage latéral</source>
        <translation>Side lighting</translation>
    </message>
    <message>
        <source>Propriétés</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>Centre scène</source>
        <translation>Centre the scene</translation>
    </message>
    <message>
        <source>Scénes existantes</source>
        <translation>Existing scenes</translation>
    </message>
    <message>
        <source>Importer des polygones existant</source>
        <translation>Import existing polygons</translation>
    </message>
    <message>
        <source>Nettoyer import polygones</source>
        <translation>Clear imported polygons</translation>
    </message>
    <message>
        <source>Outils</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Import/Export</source>
        <translation>Import/Export</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Exporter tous les Navaids</source>
        <translation>Export all navaids</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Navaid&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exporte toutes les balises de navigation (VOR et NDB).&lt;br/&gt;A l&apos;importation les données existantes seront effacées.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Navaid&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exports every navigation beacon (VOR and NDB).&lt;br/&gt;On import the existing data is deleted.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Exporter tous les Waypoints</source>
        <translation>Export all waypoints</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Waypoint&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exporte toutes les waypoints.&lt;br/&gt;A l&apos;importation les données existantes seront effacées.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Waypoint&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exports every waypoint.&lt;br/&gt;On import the existing data is deleted.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Aéroport</source>
        <translation>Airport</translation>
    </message>
    <message>
        <source>Enregistre tout</source>
        <translation>Save all</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>OACI</source>
        <translation>ICAO</translation>
    </message>
    <message>
        <source>COM</source>
        <translation>COM</translation>
    </message>
    <message>
        <source>ILS</source>
        <translation>ILS</translation>
    </message>
    <message>
        <source>*</source>
        <translation>*</translation>
    </message>
    <message>
        <source>Scène 3D</source>
        <translation>3D scene</translation>
    </message>
    <message>
        <source>Scène 2D</source>
        <translation>2D scene</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Barre de menus</source>
        <translation>Menu bar</translation>
    </message>
    <message>
        <source>Barre d&apos;options</source>
        <translation>Options bar</translation>
    </message>
    <message>
        <source>Voir les propriétés</source>
        <translation>Show properties</translation>
    </message>
    <message>
        <source>A propos de Vantor Scenery</source>
        <translation>About Vantor Scenery</translation>
    </message>
    <message>
        <source>A propos de Qt</source>
        <translation>About Qt</translation>
    </message>
    <message>
        <source>Vantor Scenery - version %1</source>
        <translation>Vantor Scenery - version %1</translation>
    </message>
    <message>
        <source>lat/lon %1 %2 - lat/lon %3 %4</source>
        <translation>lat/lon %1 %2 - lat/lon %3 %4</translation>
    </message>
    <message>
        <source>Zoom %1 - %2</source>
        <translation>Zoom %1 - %2</translation>
    </message>
    <message>
        <source>Saisie incomplète</source>
        <translation>Incomplete entry</translation>
    </message>
    <message>
        <source>Vous devez saisir le code OACI avant de sauvegarder.</source>
        <translation>You must enter the ICAO code before saving.</translation>
    </message>
    <message>
        <source>Vous allez supprimer une fréquence COM de l&apos;aéroport %1.
L&apos;opération est irréversible.
Voulez vous continuer ?</source>
        <translation>You are about to delete a COM frequency of the airport %1.
This cannot be undone.
Do you want to continue?</translation>
    </message>
    <message>
        <source>Vous allez supprimer une piste l&apos;aéroport %1.
 Voulez vous continuer ?</source>
        <translation>You are about to delete a runway of the airport %1.
 Do you want to continue?</translation>
    </message>
    <message>
        <source>Vous allez supprimer un ILS de l&apos;aéroport %1.
 Voulez vous continuer ?</source>
        <translation>You are about to delete an ILS of the airport %1.
 Do you want to continue?</translation>
    </message>
    <message>
        <source>Un ILS a été ajouté à la piste %1</source>
        <translation>An ILS has been added to the runway %1</translation>
    </message>
    <message>
        <source>Des modifications ont été effectuées.
Etes vous sur de fermer %1 ?
</source>
        <translation>Changes have been made.
Are you sure you want to close %1?
</translation>
    </message>
    <message>
        <source>aéroport</source>
        <translation>airport</translation>
    </message>
    <message>
        <source>L&apos;aéroport %1 est inconnu</source>
        <translation>The airport %1 is unknown</translation>
    </message>
    <message>
        <source>Nom du nouvel aéroport</source>
        <translation>Name of the new airport</translation>
    </message>
    <message>
        <source>Saisissez la clé unique du nouvel aéroport :
Par exemple FR99999</source>
        <translation>Enter the unique key of the new airport:
For example FR99999</translation>
    </message>
    <message>
        <source>La clé %1 existe déjà dans GEN.db.
L&apos;aéroport n&apos;a pas été créé.</source>
        <translation>The key %1 already exists in GEN.db.
The airport has not been created.</translation>
    </message>
    <message>
        <source>OACI du nouvel aéroport</source>
        <translation>ICAO code of the new airport</translation>
    </message>
    <message>
        <source>Saisissez le code OACI du nouvel aéroport</source>
        <translation>Enter the ICAO code of the new airport</translation>
    </message>
    <message>
        <source>Vous allez supprimer l&apos;intégralité de l&apos;aéroport %1 dans GEN.db.
 Voulez vous continuer ?</source>
        <translation>You are about to delete the whole airport %1 from GEN.db.
 Do you want to continue?</translation>
    </message>
    <message>
        <source>Vantor Scenery
version %1</source>
        <translation>Vantor Scenery
version %1</translation>
    </message>
    <message>
        <source>JavaScript</source>
        <translation>JavaScript</translation>
    </message>
    <message>
        <source>Saisir un script</source>
        <translation>Enter a script</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Fonction non implémentée</source>
        <translation>Function not implemented</translation>
    </message>
    <message>
        <source>Indicatif OACI de l&apos;aéroport</source>
        <translation>ICAO code of the airport</translation>
    </message>
    <message>
        <source>L&apos;aéroport %1 est absent de la base GEN ou n&apos;existe pas.</source>
        <translation>The airport %1 is not in the GEN database or does not exist.</translation>
    </message>
    <message>
        <source>L&apos;aéroport %1 est absent de la base GEN.</source>
        <translation>The airport %1 is not in the GEN database.</translation>
    </message>
    <message>
        <source>Ouvrir un projet existant</source>
        <translation>Open an existing project</translation>
    </message>
    <message>
        <source>Le projet 2D %1 a été modifié.
Enregistrer les modifications ?</source>
        <translation>The 2D project %1 has been changed.
Save the changes?</translation>
    </message>
    <message>
        <source>Fichier projet (*.xml)</source>
        <translation>Project file (*.xml)</translation>
    </message>
    <message>
        <source>Node</source>
        <translation>Node</translation>
    </message>
    <message>
        <source>Edge</source>
        <translation>Edge</translation>
    </message>
    <message>
        <source>Sign</source>
        <translation>Sign</translation>
    </message>
    <message>
        <source>Apron</source>
        <translation>Apron</translation>
    </message>
    <message>
        <source>Suppression des taxiway</source>
        <translation>Deleting the taxiways</translation>
    </message>
    <message>
        <source>Vous allez supprimer les taxiways de l&apos;aéroport %1.
Cette opération est irréversible.
Confirmez-vous l&apos;opération ?</source>
        <translation>You are about to delete the taxiways of the airport %1.
This cannot be undone.
Do you confirm?</translation>
    </message>
    <message>
        <source>x,y %1, %2 - lat/lon %3 %4 - lat/lon %5 %6 - lat/lon %7 %8</source>
        <translation>x,y %1, %2 - lat/lon %3 %4 - lat/lon %5 %6 - lat/lon %7 %8</translation>
    </message>
    <message>
        <source>Projet en cours %1
%2 objets</source>
        <translation>Current project %1
%2 objects</translation>
    </message>
    <message>
        <source>Le projet %1 existe déja</source>
        <translation>The project %1 already exists</translation>
    </message>
    <message>
        <source>Ouvrir un nouveau projet</source>
        <translation>Open a new project</translation>
    </message>
    <message>
        <source>Nom du projet</source>
        <translation>Project name</translation>
    </message>
    <message>
        <source>Le nom &quot;%1&quot; n&apos;est pas accepté : il faut de 1 à %2 caractères, sans /, \, : ni caractère de contrôle.</source>
        <translation>The name &quot;%1&quot; is not accepted: it needs 1 to %2 characters, without /, \, : or control characters.</translation>
    </message>
    <message>
        <source>Souhaitez vous enregistrer le projet en cours ?</source>
        <translation>Do you want to save the current project?</translation>
    </message>
    <message>
        <source>Le projet 3D en cours a été mis à jour.</source>
        <translation>The current 3D project has been updated.</translation>
    </message>
    <message>
        <source>Des modifications ont été effectuées.
Etes vous sur de fermer %1.
</source>
        <translation>Changes have been made.
Are you sure you want to close %1?
</translation>
    </message>
    <message>
        <source>Etes vous sur de fermer le projet %1 ?
</source>
        <translation>Are you sure you want to close the project %1?
</translation>
    </message>
    <message>
        <source>Etes vous sur d&apos;effacer le projet %1 ?
</source>
        <translation>Are you sure you want to delete the project %1?
</translation>
    </message>
    <message>
        <source>Le projet %1 a été effacé</source>
        <translation>The project %1 has been deleted</translation>
    </message>
    <message>
        <source>Souhaitez vous annuler toutes les modifications non enregistrées du projet 3D et de l&apos;aéroport ?</source>
        <translation>Do you want to undo every unsaved change of the 3D project and of the airport?</translation>
    </message>
</context>

<context>
    <name>QObject</name>
    <message>
        <source>SQL Error</source>
        <translation>SQL Error</translation>
    </message>
    <message>
        <source>Sélectionner le répertoire de Aero Vantor</source>
        <translation>Select the Aero Vantor folder</translation>
    </message>
    <message>
        <source>Sélectionner le répertoire de projets</source>
        <translation>Select the project folder</translation>
    </message>
    <message>
        <source>Sélectionner le répertoire de travail</source>
        <translation>Select the work folder</translation>
    </message>
</context>
<context>
    <name>SidePanel</name>
    <message>
        <source>Propriétés des objets</source>
        <translation>Object properties</translation>
    </message>
    <message>
        <source>Aéroport</source>
        <translation>Airport</translation>
    </message>
    <message>
        <source>Code OACI</source>
        <translation>ICAO code</translation>
    </message>
    <message>
        <source>Exporter tout</source>
        <translation>Export all</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Airport&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exporte les données d&apos;un aéroport:&lt;br/&gt;- Référence de base (APT)&lt;br/&gt;- Pistes (RWY)&lt;br/&gt;- ILS (ILS)&lt;br/&gt;- Fréquences radios (COM)&lt;br/&gt;A l&apos;importation les données existantes seront effacées.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Airport&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exports the data of an airport:&lt;br/&gt;- Base reference (APT)&lt;br/&gt;- Runways (RWY)&lt;br/&gt;- ILS (ILS)&lt;br/&gt;- Radio frequencies (COM)&lt;br/&gt;On import the existing data is deleted.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Exporter APT</source>
        <translation>Export APT</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Airport&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exporte les données d&apos;un aéroport:&lt;br/&gt;- Référence de base (APT)&lt;br/&gt;A l&apos;importation les données existantes seront effacées.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Airport&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exports the data of an airport:&lt;br/&gt;- Base reference (APT)&lt;br/&gt;On import the existing data is deleted.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Exporter RWY</source>
        <translation>Export RWY</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Airport&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exporte les données d&apos;un aéroport:&lt;br/&gt;- Pistes (RWY)&lt;br/&gt;A l&apos;importation les données existantes seront effacées.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Airport&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exports the data of an airport:&lt;br/&gt;- Runways (RWY)&lt;br/&gt;On import the existing data is deleted.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Exporter ILS</source>
        <translation>Export ILS</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Airport&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exporte les données d&apos;un aéroport:&lt;br/&gt;- ILS (ILS)&lt;br/&gt;A l&apos;importation les données existantes seront effacées.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Airport&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exports the data of an airport:&lt;br/&gt;- ILS (ILS)&lt;br/&gt;On import the existing data is deleted.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Export taxi poly</source>
        <translation>Export taxi poly</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Taxiway&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exporte les données des taxiways d&apos;un aéroport.&lt;br/&gt;&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Taxiway&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exports the taxiway data of an airport.&lt;br/&gt;&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Exporter COM</source>
        <translation>Export COM</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Airport&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exporte les données d&apos;un aéroport:&lt;br/&gt;- Fréquences radios (COM)&lt;br/&gt;A l&apos;importation les données existantes seront effacées.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;img src=&quot;:/img2/images/save.png&quot;/&gt;&lt;span style=&quot; font-size:12pt; color:#0000ff;&quot;&gt;Export Airport&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; color:#3b3b3b;&quot;&gt;Exports the data of an airport:&lt;br/&gt;- Radio frequencies (COM)&lt;br/&gt;On import the existing data is deleted.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Enregistre tout</source>
        <translation>Save all</translation>
    </message>
    <message>
        <source>AIRPORT</source>
        <translation>AIRPORT</translation>
    </message>
    <message>
        <source>Créer un nouvel aéroport</source>
        <translation>Create a new airport</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Efface l&apos;aéroport en cours</source>
        <translation>Delete the current airport</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>&lt;&lt;</source>
        <translation>&lt;&lt;</translation>
    </message>
    <message>
        <source>Clé unique</source>
        <translation>Unique key</translation>
    </message>
    <message>
        <source>Clé unique dans la base de données générée automatiquement par le programme</source>
        <translation>Unique key in the database, generated by the program</translation>
    </message>
    <message>
        <source>OACI</source>
        <translation>ICAO</translation>
    </message>
    <message>
        <source>Indicatif OACI</source>
        <translation>ICAO ident</translation>
    </message>
    <message>
        <source>Nom</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Nom de l&apos;aéroport</source>
        <translation>Airport name</translation>
    </message>
    <message>
        <source>Pays</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>Altitude</source>
        <translation>Altitude</translation>
    </message>
    <message>
        <source> ft</source>
        <translation> ft</translation>
    </message>
    <message>
        <source>Déclinaison mag.</source>
        <translation>Mag. variation</translation>
    </message>
    <message>
        <source> °</source>
        <translation> °</translation>
    </message>
    <message>
        <source>COM</source>
        <translation>COM</translation>
    </message>
    <message>
        <source>Sélectionner une fréquence radio</source>
        <translation>Select a radio frequency</translation>
    </message>
    <message>
        <source>Fréquence précédente</source>
        <translation>Previous frequency</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>Fréquence suivante</source>
        <translation>Next frequency</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
    <message>
        <source>Ajouter une fréquence radio</source>
        <translation>Add a radio frequency</translation>
    </message>
    <message>
        <source>Effacer la fréquence sélectionnée</source>
        <translation>Delete the selected frequency</translation>
    </message>
    <message>
        <source>Annuler la création/modification</source>
        <translation>Undo the creation or change</translation>
    </message>
    <message>
        <source>Fréquence</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Fréquence comprise entre 108.0 et 136.0 Mhz</source>
        <translation>Frequency between 108.0 and 136.0 MHz</translation>
    </message>
    <message>
        <source> Mhz</source>
        <translation> MHz</translation>
    </message>
    <message>
        <source>RUNWAY</source>
        <translation>RUNWAY</translation>
    </message>
    <message>
        <source>Sélectionner une piste</source>
        <translation>Select a runway</translation>
    </message>
    <message>
        <source>Piste précédente</source>
        <translation>Previous runway</translation>
    </message>
    <message>
        <source>Piste suivante</source>
        <translation>Next runway</translation>
    </message>
    <message>
        <source>Ajouter une piste</source>
        <translation>Add a runway</translation>
    </message>
    <message>
        <source>Effacer la piste sélectionnée</source>
        <translation>Delete the selected runway</translation>
    </message>
    <message>
        <source>Longueur</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>Largeur</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>QFU haut</source>
        <translation>High end</translation>
    </message>
    <message>
        <source>ILS +</source>
        <translation>ILS +</translation>
    </message>
    <message>
        <source>Elevation</source>
        <translation>Elevation</translation>
    </message>
    <message>
        <source>Cap vrai</source>
        <translation>True heading</translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>Cap magnétique</source>
        <translation>Magnetic heading</translation>
    </message>
    <message>
        <source>Seuil décalé</source>
        <translation>Displaced threshold</translation>
    </message>
    <message>
        <source>QFU bas</source>
        <translation>Low end</translation>
    </message>
    <message>
        <source>Seuiil décalé</source>
        <translation>Displaced threshold</translation>
    </message>
    <message>
        <source>ILS</source>
        <translation>ILS</translation>
    </message>
    <message>
        <source>Sélectionner un ILS</source>
        <translation>Select an ILS</translation>
    </message>
    <message>
        <source>ILS précédent</source>
        <translation>Previous ILS</translation>
    </message>
    <message>
        <source>Supprimer l&apos;ILS sélectionné</source>
        <translation>Delete the selected ILS</translation>
    </message>
    <message>
        <source>Extrémité de piste</source>
        <translation>Runway end</translation>
    </message>
    <message>
        <source>Identité</source>
        <translation>Ident</translation>
    </message>
    <message>
        <source>Frequence</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Scènes 2D</source>
        <translation>2D scenes</translation>
    </message>
    <message>
        <source>Scènes 3D</source>
        <translation>3D scenes</translation>
    </message>
    <message>
        <source>Projet en cours</source>
        <translation>Current project</translation>
    </message>
    <message>
        <source>Liste des objets</source>
        <translation>Object list</translation>
    </message>
    <message>
        <source>*</source>
        <translation>*</translation>
    </message>
</context>
<context>
    <name>SqlMgr</name>
    <message>
        <source>Ouverture de la base de données impossible.</source>
        <translation>The database cannot be opened.</translation>
    </message>
    <message>
        <source>Impossible d&quot;établir la connexion avec %1.</source>
        <translation>Cannot connect to %1.</translation>
    </message>
    <message>
        <source>Erreur de version de base de données</source>
        <translation>Database version error</translation>
    </message>
    <message>
        <source>%3 : La version attendue est %1.
La version trouvée est %2.
Le programme va s&apos;arréter.
%4</source>
        <translation>%3: version %1 was expected.
Version %2 was found.
The program will stop.
%4</translation>
    </message>
    <message>
        <source>SQL Error</source>
        <translation>SQL Error</translation>
    </message>
</context>
</TS>
