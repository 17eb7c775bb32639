-- The note carries its NF-e key, receipt and protocols in its own columns,
-- which the lists, the repository and the note screens read; the NF-e record
-- is the only writer, so the note follows it.
SET TERM ^ ;

CREATE TRIGGER NFE_COPIA_NOTA FOR NFE ACTIVE AFTER INSERT OR UPDATE POSITION 0
AS
BEGIN
  UPDATE NOTA
     SET Id_Nfe = NEW.Id_nfe,
         NumeroRecibo = NEW.Numerorecibo,
         NumProtocoloRec = NEW.Numprotocolorec,
         ProtocoloCancelamento = NEW.Protocolocancelamento
   WHERE PK_PedidoNota = NEW.Pk_pedidonota;
END^

SET TERM ; ^
