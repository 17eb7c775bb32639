-- The menu leaves of the registers, and the rights they check, in the order
-- they are made: leaves of one group at the same position show in the order
-- they were made. SP_MENU_FOLHA puts each under its parent's activity and
-- gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERUNFED', 'Estados', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERPAIS', 'Países', '0', 11);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERMUN', 'Municípios', '0', 12);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERREG', 'Regiões', '0', 13);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERFER', 'Feriados', '0', 14);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABFIS', 'Fiscal', '1', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISCLAFIS', 'Classificação Fiscal', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'ACTTABELARATEIOCC', 'Tabela de Rateio por Centro de Custo', '0', 50);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERCLICLIFOR', 'Clientes e Fornecedores', '0', 1);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actLicQuimica', 'Licença Quimica', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABPROPRO', 'Produtos', '0', 2);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGEREMP', 'Empresas', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERPRECLIAVANCADO', 'Pré-Cliente Avançado', '0', 4);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERCLITRANSFCARTEIRA', 'Transferência de Carteira', '0', 5);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTTABGERCLIFIL_LIXO', 'Filtros de Clientes e Fornecedores', '0', 6);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMTABFIS', 'ACTCOMTABFISCODSER', 'Código de Serviços', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABPROUNIFIS', 'Unidades Físicas', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABPROEMB', 'Embalagens', '0', 4);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actTipoVeiculos', 'Veiculos', '0', 5);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actTipoMateriaPrima', 'Tipo de Matéria Prima', '0', 6);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'ACTCOMENTTABCOM', 'Compradores', '0', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMSAITABTRA', 'Transportadoras', '0', 50);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMSAITABVENVEN', 'Vendedores / Analistas', '0', 51);
-- The right to see and change the sellers' commission base day: no menu leaf.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMSAITABVENVEN', 'actDiaBaseComissao', 'Dia Base Comissão', '0', 1);
UPDATE WFATIVIDADE
  SET Parametros = '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Não"/></Definicoes></ROOT>'
  WHERE Apelido = 'actDiaBaseComissao'
    AND Parametros = '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>';
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABPROGRUPRO', 'Grupo de Produtos', '0', 7);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actProdutoHierarquia', 'Hierarquia de Produtos', '0', 8);
