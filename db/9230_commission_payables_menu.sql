-- Menu leaf of the wizard that pays generated commissions through payable
-- titles; matched by nickname, so a leaf an administrator made stays.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actComissoesGerarFinanceiro', 'Gerar financeiro comissões', '0', 43);
