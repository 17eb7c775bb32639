-- Menu leaf of the label models, matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actModeloEtiqueta', 'Modelo Etiqueta', '0', 90);
