SET TERM ^ ;
CREATE PROCEDURE P(A INTEGER) AS
BEGIN
  INSERT INTO T VALUES (:A); -- ; inside
END^
SET TERM ; ^
COMMIT;
/* trailing ; */ INSERT INTO T VALUES ('a;b');
select "x;y" from rdb$database