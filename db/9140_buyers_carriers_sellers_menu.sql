-- Menu leaves of the buyers, carriers, sellers and task categories, matched
-- by nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'ACTCOMENTTABCOM', 'Compradores', '0', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actTabGerWorkflow', 'actCategoriaTarefa', 'Categoria Tarefa', '0', 4);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMSAITABTRA', 'Transportadoras', '0', 50);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'ACTCOMSAITABVENVEN', 'Vendedores / Analistas', '0', 51);
-- The right to see and change the sellers' commission base day: no menu leaf.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCOMSAITABVENVEN', 'actDiaBaseComissao', 'Dia Base Comissão', '0', 1);
UPDATE WFATIVIDADE
  SET Parametros = '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Não"/></Definicoes></ROOT>'
  WHERE Apelido = 'actDiaBaseComissao'
    AND Parametros = '<ROOT><Definicoes><ShowMenu ValueType="String" Value="Sim"/></Definicoes></ROOT>';
