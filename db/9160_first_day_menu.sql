-- "Trocar Empresa" in the main menu, under "Configurações": the company could
-- only be changed by clicking the side panel's label, which nobody finds.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTCON', 'actTrocarEmpresa', 'Trocar Empresa', '0', 0);

-- The fiscal books (SPED Fiscal, EFD-Contribuições, Sintegra and the rest)
-- hang from "Fiscal", a module no button of the main window opens: it becomes
-- the "Fiscal" menu of the accounting module's menu bar. A tree an
-- administrator already rearranged is left as it is.
UPDATE WFATIVIDADE
   SET FK_ATIVIDADE = (SELECT FIRST 1 PK_ATIVIDADE FROM WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTCONTABIL'
                        ORDER BY PK_ATIVIDADE),
       ORDEM = 90
 WHERE UPPER(APELIDO) = 'ACTFISCAL' AND FK_ATIVIDADE IS NULL
   AND EXISTS (SELECT 1 FROM WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTCONTABIL');

-- The supplier NF-e import receives a purchase: it belongs to the buying menu,
-- beside the fiscal receipt, not to the sales' NF-e menu. Moved only from
-- where it was shipped.
UPDATE WFATIVIDADE
   SET FK_ATIVIDADE = (SELECT FIRST 1 PK_ATIVIDADE FROM WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTCOMPRAS'
                        ORDER BY PK_ATIVIDADE),
       ORDEM = 26,
       NOME = 'Importar NF-e do Fornecedor'
 WHERE UPPER(APELIDO) = 'ACTIMPORTARNFE'
   AND FK_ATIVIDADE = (SELECT FIRST 1 PK_ATIVIDADE FROM WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTVENDASNFE'
                        ORDER BY PK_ATIVIDADE)
   AND EXISTS (SELECT 1 FROM WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTCOMPRAS');
