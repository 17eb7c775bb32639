<?xml version="1.0" encoding="UTF-8"?>
<Layout Left="0" Top="0" Text="Duplicata" Width="40" Height="4" DataSetName="" LineForInch="1/6" LoopDirection="0" LayoutID="DUP_TESTE" DataSetGroup="DUPLICATA">
  <Objects/>
  <Bands>
    <Band Left="0" Top="0" Text="Duplicata" Width="40" Height="4" DataSetName="DUPLICATA" LineForInch="1/6" LoopDirection="0">
      <Objects>
        <Label Left="0" Top="0" Text="DUPLICATA" Width="9" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle=""/>
        <Field Left="12" Top="0" Text="NUMDOCTO" Width="10" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>
        <Field Left="26" Top="0" Text="VALORPARCELA" Width="12" Height="1" HorzAlign="2" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="0,00" Wrap="False"/>
        <Field Left="0" Top="2" Text="NOME" Width="30" Height="1" HorzAlign="0" VertAlign="0" PrintMode="0" PMString="" FontName="Courier New" FontSize="10" FontColor="clBlack" FontStyle="" Format="" Wrap="False"/>
      </Objects>
    </Band>
  </Bands>
</Layout>
