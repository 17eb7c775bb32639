-- Menu leaves of the label models and of the address labels, matched by
-- nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actModeloEtiqueta', 'Modelo Etiqueta', '0', 90);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actImprimeEtiqueta', 'Impressão de Etiqueta', '0', 91);
