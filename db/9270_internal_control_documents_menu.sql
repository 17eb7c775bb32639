-- Menu leaves of the internal stock control documents and of the opening
-- balances, matched by nickname, so a leaf an administrator already made is
-- left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'ACTCOMESTCONINT', 'Controle Interno', '0', 45);
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actImplantacaoSaldo', 'Implantacao de Saldo', '0', 46);
