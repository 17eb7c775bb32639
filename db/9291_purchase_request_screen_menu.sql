-- Menu leaf of the purchase-request screen, matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actSC', 'S.C.', '0', 10);
