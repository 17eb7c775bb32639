-- Menu leaves of the fiscal screens, for new databases and for those made
-- before these screens existed. It runs after the base rows, which give the
-- first activities fixed keys and make the administration cell. Rows are
-- matched by nickname, so a leaf an administrator already made is left as it
-- is; the administration cell gets every right on the leaves added here. The
-- "Fiscal" group is made here when the registers' menu has not made it.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABFIS', 'Fiscal', '1', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISSERNOT', 'Séries de Nota Fiscal', '0', 5);
