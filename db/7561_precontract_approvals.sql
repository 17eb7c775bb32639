-- The document kind that price approvals of equipment-contract items are
-- requested under.
UPDATE OR INSERT INTO WFTIPODOC (PK_TIPODOC, DESCRICAO) VALUES (36, 'Contrato de Serviço de Equipamentos')
  MATCHING (PK_TIPODOC);
