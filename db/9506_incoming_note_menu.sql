-- Menu leaf of the incoming-note screen under the purchases menu, matched by
-- nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actNotaEntrada', 'Nota de Entrada', '0', 30);
