-- Menu leaves of the companies, the advanced pre-clients, the portfolio
-- transfer, the client filters and the service codes, for new databases and
-- for those made before these screens existed; a leaf an administrator
-- already made is left as it is, and the administration cell gets every right.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGEREMP', 'Empresas', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERPRECLIAVANCADO', 'Pré-Cliente Avançado', '0', 4);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERCLITRANSFCARTEIRA', 'Transferência de Carteira', '0', 5);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERCLIFIL_LIXO', 'Filtros de Clientes e Fornecedores', '0', 6);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABFIS', 'Fiscal', '1', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISCODSER', 'Código de Serviços', '0', 10);
