-- Menu leaves of the transfers between accounts and of the bank
-- reconciliation, matched by nickname, so a leaf an administrator already
-- made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinCCor', 'actFinTransferenciaEntreContas', 'Transferência entre Contas Correntes', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinCCor', 'actFinProcConciliacao', 'Conciliação Bancária', '0', 3);
