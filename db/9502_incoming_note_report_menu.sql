-- Menu leaf of the purchasing report of incoming notes. Matched by nickname,
-- so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actRelatoriosRecebimentoFiscal', 'Relatorios de Notas de Entrada', '0', 50);
