-- Table-driven field rules of the entities: one row per rule set of a column,
-- read in key order (a later row of the same column overrides the earlier).
-- Severities: "E" error, "W" warning, anything else off; an empty CheckEmpty
-- makes the column required.
CREATE TABLE kxDic (
  pk_kxDic INTEGER NOT NULL,
  TableName VARCHAR(63) NOT NULL,
  FieldName VARCHAR(63) NOT NULL,
  Name VARCHAR(100),
  Description VARCHAR(255),
  CheckEmpty VARCHAR(1),
  CheckUnique VARCHAR(1),
  CheckUniqueScope VARCHAR(255),
  CheckList VARCHAR(1),
  CheckListValue VARCHAR(1000),
  CheckRange VARCHAR(1),
  CheckRangeType VARCHAR(1),
  CheckStartRangeValue VARCHAR(100),
  CheckEndRangeValue VARCHAR(100),
  CheckCompare VARCHAR(1),
  CheckCompareField VARCHAR(63),
  CheckCompareType VARCHAR(2),
  CONSTRAINT PK_KXDIC PRIMARY KEY (pk_kxDic)
);

CREATE INDEX IX_KXDIC_TABLENAME ON kxDic (TableName);

CREATE SEQUENCE KXDIC;
