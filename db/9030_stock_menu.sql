-- Menu leaves of the stock screens, for new databases and for those made
-- before these screens existed. It runs after the base rows, which give the
-- modules fixed keys and make the administration cell. Rows are matched by
-- nickname, so a leaf an administrator already made is left as it is; the
-- administration cell gets every right on the leaves added here.
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'ACTCONESTTABOPERFISICA', 'Operação Física', '0', 10);
