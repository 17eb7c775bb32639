-- Menu leaf of the contracts' billing summary print, matched by nickname.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actImprimirPreFaturamento', 'Imprimir Pré Faturamento', '0', 50);
