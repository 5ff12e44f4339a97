uses U;
type TColor = (cRed, cGreen, cBlue);
const Limit = 10;
var i, n: Integer; s: string; a: array of Integer; c: TColor;
function Twice(X: Integer): Integer; begin Result := X * 2; end;
procedure Swap(var A, B: Variant); var t: Variant; begin t := A; A := B; B := t; end;
begin
  SetLength(a, Limit);
  for i := 0 to High(a) do a[i] := Twice(i);
  while n < Limit do begin Inc(n); if n mod 3 = 0 then Continue; s := s + IntToStr(n); end;
  repeat Dec(n); until n <= 0;
  c := High(TColor);
  case Ord(c) of 0: s := 'r'; 1..2: s := Succ('a'); else s := ''; end;
end.
