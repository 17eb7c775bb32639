-- Menu leaf of the quotation screen, matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actCotacao', 'Cotação de Compra', '0', 22);
