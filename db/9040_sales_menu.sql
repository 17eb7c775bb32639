-- Menu leaves of the sales registers, for new databases and for those made
-- before these screens existed; matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMSAITABPR', 'Listas de preço', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMSAITABPRP', 'Preço Promocional', '0', 31);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMTABCONPAG', 'Condições de Pagamento', '0', 32);
